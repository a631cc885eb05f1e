// The path rules of POSIX and Windows paths, the Windows ones read by characters of code page 932.
#include "support/files/path_style.h"

#include "support/text/cp932.h"

namespace sorvik {

bool IsAbsolutePathIn(TPathStyle style, std::string_view path) {
  if (style == TPathStyle::Posix) return !path.empty() && path[0] == '/';
  if (!path.empty() && (path[0] == '\\' || path[0] == '/')) return true;
  for (std::size_t i = 0; i < path.size(); i += CharLengthAt(path, i)) {
    if (path[i] == ':') return true;
  }
  return false;
}

std::size_t FileNameStartIn(TPathStyle style, std::string_view path) {
  if (style == TPathStyle::Posix) {
    // "/" is below 0x40, so it is never the second byte of a double-byte character.
    std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
  }
  // "\" (0x5C) is also the second byte of many double-byte characters ("表" is 0x95 0x5C), so the
  // path is walked by characters.
  std::size_t start = 0;
  for (std::size_t i = 0; i < path.size(); i += CharLengthAt(path, i)) {
    if (path[i] == '\\' || path[i] == '/' || path[i] == ':') start = i + 1;
  }
  return start;
}

}  // namespace sorvik
