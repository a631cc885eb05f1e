// Whether files can be made in a folder, found out by making one.
#pragma once

#include <string>

namespace sorvik {

// 0 when a file can be made in `dir`, else the system's error number. A file is made and removed
// at once: permission bits say nothing of a read-only mount, of root, or of access lists.
int FolderWriteError(const std::string& dir);

}  // namespace sorvik
