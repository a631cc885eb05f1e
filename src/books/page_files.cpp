// Paths of the temporary page files and small file helpers.
#include "books/page_files.h"

#include "support/files/files.h"
#include "support/files/temp_dir.h"

namespace sorvik {

std::string ListPagePath() { return GetTempDir() + kListPageFile; }
std::string DetailPagePath() { return GetTempDir() + kDetailPageFile; }

}  // namespace sorvik
