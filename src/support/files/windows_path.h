// The form in which a Windows path reaches the file calls, whatever its length.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace sorvik {

// The longest path the Windows file calls take in its plain form: MAX_PATH (260, with the closing
// zero) less the room for an 8.3 name that CreateDirectoryW keeps back.
inline constexpr std::size_t kLongestPlainWindowsPath = 247;

// The path to hand to the Windows file calls for `path`. One whose full form fits the plain limit
// is handed over as it is, so short paths behave exactly as they always did. A longer one becomes
// the extended form of its full path ("\\?\C:\...", "\\?\UNC\server\share\..."), which the calls
// take up to 32767 characters. The system takes that form literally (no "/" for "\", no "." or
// ".." resolved, no current folder), so it is made from `fullPathOf(path)`, the full path as the
// system itself would resolve the plain form (GetFullPathNameW), and names the same file. A path
// already in the extended or the device form ("\\.\") is left alone, and so is one whose full
// path cannot be had (an empty answer): the system then reports what it would.
std::wstring WindowsFileCallPath(std::wstring_view path,
                                 const std::function<std::wstring(std::wstring_view)>& fullPathOf);

}  // namespace sorvik
