// The path rules of Linux: the path bytes as they are.
#include "support/files.h"

#include "support/cp932.h"

namespace sorvik {

bool IsAbsolutePath(std::string_view path) { return !path.empty() && path[0] == '/'; }

// "/" is below 0x40, so it is never the second byte of a double-byte character.
std::size_t FileNameStart(std::string_view path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? 0 : slash + 1;
}

// Linux file names are UTF-8 bytes, so the host's Japanese folder name is one only once converted.
std::string PathOfIniText(std::string_view text) { return Cp932ToUtf8(text); }

}  // namespace sorvik
