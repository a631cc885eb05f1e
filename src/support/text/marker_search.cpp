// Character-wise marker search over code page 932 text.
#include "support/text/marker_search.h"

#include "support/text/cp932.h"

namespace sorvik {

std::size_t FindMarker(std::string_view text, std::string_view marker, std::size_t from) {
  if (marker.empty()) return from <= text.size() ? from : std::string_view::npos;
  const std::size_t n = text.size();
  if (marker.size() > n) return std::string_view::npos;
  const std::size_t last = n - marker.size();
  std::size_t i = 0;
  while (i <= last) {
    if (i >= from && text[i] == marker[0] && text.compare(i, marker.size(), marker) == 0) return i;
    i += CharLengthAt(text, i);
  }
  return std::string_view::npos;
}

}  // namespace sorvik
