// UTF-16 with a byte order mark to code page 932 and back, by way of UTF-8.
#include "support/text/utf16_text.h"

#include <cstdint>

#include "support/text/cp932.h"

namespace sorvik {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The next character of valid UTF-8 (Cp932ToUtf8 writes nothing else), from `pos` on.
char32_t NextUtf8(std::string_view s, std::size_t& pos) {
  const auto b = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(s[i])); };
  const char32_t lead = b(pos);
  std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  if (pos + length > s.size()) {
    pos = s.size();
    return kReplacement;
  }
  char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
  for (std::size_t i = 1; i < length; ++i) c = (c << 6) | (b(pos + i) & 0x3F);
  pos += length;
  return c;
}

void AppendUnit(std::string& out, std::uint16_t unit, TUtf16Order order) {
  const char high = static_cast<char>(unit >> 8);
  const char low = static_cast<char>(unit & 0xFF);
  if (order == TUtf16Order::BigEndian) {
    out += high;
    out += low;
  } else {
    out += low;
    out += high;
  }
}

}  // namespace

TUtf16Order Utf16OrderOf(std::string_view bytes) {
  if (bytes.starts_with("\xFF\xFE")) return TUtf16Order::LittleEndian;
  if (bytes.starts_with("\xFE\xFF")) return TUtf16Order::BigEndian;
  return TUtf16Order::None;
}

std::string Utf16ToCp932(std::string_view bytes) {
  const bool big = Utf16OrderOf(bytes) == TUtf16Order::BigEndian;
  const auto unitAt = [&](std::size_t i) -> char32_t {
    const auto first = static_cast<unsigned char>(bytes[i]);
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    return big ? (first << 8) | second : (second << 8) | first;
  };
  std::string utf8;
  utf8.reserve(bytes.size());
  std::size_t i = 2;
  for (; i + 1 < bytes.size(); i += 2) {
    char32_t c = unitAt(i);
    if (c >= 0xD800 && c < 0xDC00 && i + 3 < bytes.size() && unitAt(i + 2) >= 0xDC00 && unitAt(i + 2) < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (unitAt(i + 2) - 0xDC00);
      i += 2;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = kReplacement;
    }
    AppendUtf8(utf8, c);
  }
  if (i < bytes.size()) AppendUtf8(utf8, kReplacement);
  return Utf8ToCp932(utf8);
}

std::string Cp932ToUtf16(std::string_view text, TUtf16Order order) {
  const std::string utf8 = Cp932ToUtf8(text);
  std::string out;
  out.reserve(2 + utf8.size() * 2);
  AppendUnit(out, 0xFEFF, order);
  for (std::size_t pos = 0; pos < utf8.size();) {
    const char32_t c = NextUtf8(utf8, pos);
    if (c >= 0x10000) {
      AppendUnit(out, static_cast<std::uint16_t>(0xD800 + ((c - 0x10000) >> 10)), order);
      AppendUnit(out, static_cast<std::uint16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)), order);
    } else {
      AppendUnit(out, static_cast<std::uint16_t>(c), order);
    }
  }
  return out;
}

}  // namespace sorvik
