// Probing a folder with a short-lived file.
#include "support/files/folder_probe.h"

#include "support/files/file_error.h"
#include "support/files/path_join.h"
#include "support/files/unique_file.h"

namespace sorvik {

// Any failure to make or close the probe file comes back as the errno number that EFileError
// carries.
int FolderWriteError(const std::string& dir) {
  std::string probe;
  try {
    TFileHandle file = CreateUniqueFile(JoinPath(dir, ".sorvik"), probe, TOpenMode::CreateProbe);
    file.Close();
  } catch (const EFileError& e) {
    return e.code().value();
  }
  // The result is ignored: the file could be made, which answers the question.
  RemoveFileEntry(probe);
  return 0;
}

}  // namespace sorvik
