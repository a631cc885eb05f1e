// Trimming that removes blanks and full-width blanks without splitting a double-byte character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sorvik {

// True when the byte at the 1-based position `i` is the second byte of a double-byte character.
// Throws std::runtime_error("Illegal Index") for a position outside the string.
bool IsDbcsTrailByte(std::string_view s, std::ptrdiff_t i);

// Removes leading blanks and full-width blanks ("　", 0x81 0x40) from `s`.
void JTrimLeft(std::string& s);

// Removes trailing blanks and full-width blanks; a final 0x40 counts as the second half of a
// full-width blank only when it really is the second byte of a character starting with 0x81.
void JTrimRight(std::string& s);

// Control bytes and blanks off both ends, then blanks and full-width blanks, then control bytes again.
std::string JTrim(std::string_view s);

// Bytes 0x00 to 0x20 off both ends, and nothing else.
std::string_view TrimControls(std::string_view s);

}  // namespace sorvik
