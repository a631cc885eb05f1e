// Code page 932 (Shift_JIS as Windows writes it): lead bytes and conversion to and from UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace sorvik {

// The lead-byte ranges of code page 932; a lead byte and the byte after it form one character.
constexpr bool IsLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
constexpr bool IsLeadByte(char c) { return IsLeadByte(static_cast<unsigned char>(c)); }

// The byte length of the character that starts at `pos` (1 or 2; 1 for a lead byte at the very end).
inline std::size_t CharLengthAt(std::string_view s, std::size_t pos) {
  return IsLeadByte(s[pos]) && pos + 1 < s.size() ? 2 : 1;
}

// UTF-8 to code page 932; a character the code page lacks becomes "?".
std::string Utf8ToCp932(std::string_view utf8);

// Code page 932 to UTF-8, for showing text to a person; invalid bytes become U+FFFD.
std::string Cp932ToUtf8(std::string_view cp932);

}  // namespace sorvik
