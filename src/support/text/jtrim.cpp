// Japanese-aware trimming of code page 932 text.
#include "support/text/jtrim.h"

#include <stdexcept>

#include "support/text/cp932.h"
#include "support/text/cp932_marks.h"

namespace sorvik {

bool IsDbcsTrailByte(std::string_view s, std::ptrdiff_t i) {
  if (i < 1 || i > static_cast<std::ptrdiff_t>(s.size())) throw std::runtime_error("Illegal Index");
  if (i == 1) return false;
  // Lead-byte values pair up from the left within a run of them, so an odd run directly before
  // position i makes the byte at i the second half of the run's last pair.
  std::size_t leads = 0;
  for (std::ptrdiff_t p = i - 1; p >= 1 && IsLeadByte(s[p - 1]); --p) ++leads;
  return leads % 2 == 1;
}

void JTrimLeft(std::string& s) {
  std::size_t start = 0;
  for (;;) {
    if (start < s.size() && s[start] == ' ') {
      start += 1;
    } else if (std::string_view(s).substr(start, 2) == kFullWidthBlankBytes) {
      start += 2;
    } else {
      break;
    }
  }
  s.erase(0, start);
}

void JTrimRight(std::string& s) {
  std::size_t n = s.size();
  while (n > 0) {
    std::string_view kept(s.data(), n);
    if (IsDbcsTrailByte(kept, static_cast<std::ptrdiff_t>(n))) {
      if (std::string_view(s).substr(n - 2, 2) == kFullWidthBlankBytes) {
        n -= 2;
      } else {
        break;
      }
    } else if (s[n - 1] == ' ') {
      n -= 1;
    } else {
      break;
    }
  }
  s.resize(n);
}

std::string_view TrimControls(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= 0x20) ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= 0x20) --e;
  return s.substr(b, e - b);
}

std::string JTrim(std::string_view s) {
  if (s.empty()) return {};
  std::string r(TrimControls(s));
  JTrimLeft(r);
  JTrimRight(r);
  return std::string(TrimControls(r));
}

}  // namespace sorvik
