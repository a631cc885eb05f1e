// The path rules of Windows: separators and drives found by characters of code page 932.
#include "support/files.h"

#include "support/cp932.h"

namespace sorvik {

bool IsAbsolutePath(std::string_view path) {
  if (!path.empty() && (path[0] == '\\' || path[0] == '/')) return true;
  for (std::size_t i = 0; i < path.size(); i += CharLengthAt(path, i)) {
    if (path[i] == ':') return true;
  }
  return false;
}

// "\" (0x5C) is also the second byte of many double-byte characters ("表" is 0x95 0x5C), so the
// path is walked by characters.
std::size_t FileNameStart(std::string_view path) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < path.size(); i += CharLengthAt(path, i)) {
    if (path[i] == '\\' || path[i] == '/' || path[i] == ':') start = i + 1;
  }
  return start;
}

std::string PathOfIniText(std::string_view text) { return std::string(text); }

}  // namespace sorvik
