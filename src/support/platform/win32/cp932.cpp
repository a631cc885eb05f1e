// Conversion between UTF-8 and code page 932 through the system's tables, code page 932 stated.
#include "support/text/cp932.h"

#include "support/platform/win32/win32_text.h"

namespace sorvik {
namespace {

// UTF-8 to UTF-16 by hand: one U+FFFD for each broken sequence (its lead and the continuation
// bytes after it), which the code page then writes as "?", as the Linux form does.
std::wstring Utf8ToWide(std::string_view utf8) {
  std::wstring out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  const std::size_t n = utf8.size();
  auto cont = [&](std::size_t at) { return at < n && (static_cast<unsigned char>(utf8[at]) & 0xC0) == 0x80; };
  while (i < n) {
    const unsigned char b = static_cast<unsigned char>(utf8[i]);
    std::size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    bool ok = len > 0;
    for (std::size_t k = 1; ok && k < len; ++k) {
      if (!cont(i + k)) {
        ok = false;
      } else {
        cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
      }
    }
    // Overlong forms, surrogates and values past U+10FFFF are no characters either.
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (ok && (cp < kLeast[len] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)) ok = false;
    if (!ok) {
      out.push_back(L'\xFFFD');
      ++i;
      while (cont(i)) ++i;
      continue;
    }
    // Code page 932 has nothing beyond the basic plane: such a character is one "?", not one
    // for each half of its surrogate pair.
    out.push_back(cp >= 0x10000 ? L'\xFFFD' : static_cast<wchar_t>(cp));
    i += len;
  }
  return out;
}

std::string WideToUtf8(std::wstring_view wide) {
  std::string out;
  if (wide.empty()) return out;
  const int whole = static_cast<int>(wide.size());
  int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), whole, nullptr, 0, nullptr, nullptr);
  out.resize(static_cast<std::size_t>(size));
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), whole, out.data(), size, nullptr, nullptr);
  return out;
}

}  // namespace

std::string Utf8ToCp932(std::string_view utf8) { return win32::Narrow(Utf8ToWide(utf8)); }

// Windows' table gives the single bytes 0x80, 0xA0 and 0xFD to 0xFF characters of their own
// (U+0080 and private ones) that the code page as published leaves undefined; shown to a person
// they are invalid bytes, as on Linux.
std::string Cp932ToUtf8(std::string_view cp932) {
  std::wstring wide = win32::Widen(cp932);
  for (wchar_t& c : wide) {
    if (c == 0x80 || (c >= 0xF8F0 && c <= 0xF8F3)) c = L'\xFFFD';
  }
  return WideToUtf8(wide);
}

}  // namespace sorvik
