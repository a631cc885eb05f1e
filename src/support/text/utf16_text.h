// Text files saved as UTF-16 (a Windows editor's "Unicode"), read and written as code page 932.
#pragma once

#include <string>
#include <string_view>

namespace sorvik {

// How a file's bytes begin: with the byte order mark of UTF-16, little-endian (FF FE, what
// Notepad writes as "Unicode") or big-endian (FE FF), or with neither.
enum class TUtf16Order { None, LittleEndian, BigEndian };
TUtf16Order Utf16OrderOf(std::string_view bytes);

// The text of UTF-16 `bytes` that begin with a byte order mark (Utf16OrderOf not None), without
// the mark, in code page 932: what the code page lacks becomes "?", a lone surrogate or an odd last
// byte U+FFFD first, as the system's conversion does.
std::string Utf16ToCp932(std::string_view bytes);

// Code page 932 `text` as UTF-16 in `order` (not None), with its byte order mark.
std::string Cp932ToUtf16(std::string_view text, TUtf16Order order);

}  // namespace sorvik
