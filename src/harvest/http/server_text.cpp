// Blanking control bytes and cutting a server's text at a character boundary.
#include "harvest/http/server_text.h"

#include "support/text/cp932.h"

namespace sorvik {

std::string ShownServerText(const std::string& text) {
  std::string shown;
  shown.reserve(text.size() < kMaxShownServerText ? text.size() : kMaxShownServerText + 3);
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t width = CharLengthAt(text, at);
    if (shown.size() + width > kMaxShownServerText) return shown + "...";
    for (std::size_t i = 0; i < width; ++i) {
      const auto b = static_cast<unsigned char>(text[at + i]);
      shown += b < 0x20 || b == 0x7F ? ' ' : static_cast<char>(b);
    }
    at += width;
  }
  return shown;
}

}  // namespace sorvik
