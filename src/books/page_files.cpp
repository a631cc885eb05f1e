// Paths of the temporary page files and small file helpers.
#include "books/page_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include "support/temp_dir.h"

namespace sorvik {

std::string ListPagePath() { return GetTempDir() + kListPageFile; }
std::string DetailPagePath() { return GetTempDir() + kDetailPageFile; }

bool FileExists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void DeleteFileQuietly(const std::string& path) { unlink(path.c_str()); }

}  // namespace sorvik
