// Searching code page 932 text for markers, whole characters only.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sorvik {

// The 0-based position of the first `marker` at or after `from` that starts on a character
// boundary, or npos. 0x40 to 0xFC are also second bytes of double-byte characters, so a plain
// byte search could find "号" inside two neighbouring characters; walking by characters cannot.
std::size_t FindMarker(std::string_view text, std::string_view marker, std::size_t from = 0);

inline bool ContainsMarker(std::string_view text, std::string_view marker) {
  return FindMarker(text, marker) != std::string_view::npos;
}

// A marker at the very start always stands on a boundary.
inline bool StartsWithMarker(std::string_view text, std::string_view marker) {
  return text.substr(0, marker.size()) == marker;
}

}  // namespace sorvik
