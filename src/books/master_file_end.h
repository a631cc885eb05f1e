// What the book master file's last bytes decide: where an end-of-file byte cuts it, how the next line begins.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sorvik {

// How far from the end of the file the end-of-file byte is looked for.
inline constexpr std::size_t kEndOfFileWindow = 128;

// Of the file's last bytes (at most kEndOfFileWindow), how many stay: those before the first
// end-of-file byte, or all of them when there is none.
std::size_t BytesBeforeEndOfFileMark(std::string_view tail);

// What the next line begins with, from the file's last bytes (only the last is looked at): "" after
// a line end, "\n" after a lone CR, "\r\n" after anything else; "" for an empty file.
std::string LineStartAfter(std::string_view tail);

// The bytes that go into the file for one line: its start, the line, CR LF.
std::string MasterFileLine(std::string_view lineStart, std::string_view line);

}  // namespace sorvik
