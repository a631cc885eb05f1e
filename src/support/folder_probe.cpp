// Probing a folder with a short-lived file.
#include "support/folder_probe.h"

#include "support/file_error.h"
#include "support/path_join.h"
#include "support/unique_file.h"

namespace sorvik {

// Tries a folder by making a file there under a unique name, kept in probe for the removal; an
// EFileError becomes its number.
int FolderWriteError(const std::string& dir) {
  std::string probe;
  try {
    TFileHandle file = CreateUniqueFile(JoinPath(dir, ".sorvik"), probe, TOpenMode::CreateProbe);
    file.Close();
  } catch (const EFileError& e) {
    return e.code().value();
  }
  // Closed before removal, since Windows can refuse to delete an open file.
  RemoveFileEntry(probe);
  return 0;
}

}  // namespace sorvik
