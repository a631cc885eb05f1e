// Byte-for-byte comparison of two files.
#pragma once

#include <string>

namespace sorvik {

// True when both files exist and hold the same bytes. A path that names no file gives false
// without an exception; a file that exists but cannot be opened or read (a folder, say) raises
// EFileError (a std::system_error) naming it.
bool FilesEqual(const std::string& first, const std::string& second);

}  // namespace sorvik
