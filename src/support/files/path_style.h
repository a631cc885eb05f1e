// The path rules of both platforms' paths, written once so that each is tested on every host.
#pragma once

#include <cstddef>
#include <string_view>

namespace sorvik {

// How a platform writes a path: POSIX ("/" alone separates, no drives) or Windows ("\" and "/"
// separate, "X:" names a drive; a path's bytes are code page 932, whose double-byte characters
// may have "\" as their second byte).
enum class TPathStyle { Posix, Windows };

// The style of the platform this program is built for.
extern const TPathStyle kHostPathStyle;

// True for a path that does not depend on the current folder: in the POSIX style one that
// begins with "/"; in the Windows style one with a drive (":") or one that begins with "\" or "/".
bool IsAbsolutePathIn(TPathStyle style, std::string_view path);

// Where the file-name part of `path` begins: after its last separator (in the Windows style also
// after a drive's ":"), never inside a double-byte character; 0 when the path has none.
std::size_t FileNameStartIn(TPathStyle style, std::string_view path);

}  // namespace sorvik
