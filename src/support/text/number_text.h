// The one rule by which numbers are read from text: settings, issue numbers, prices, sizes, pages.
#pragma once

#include <cstdint>
#include <string_view>

namespace sorvik {

// Leading blanks are skipped, then an optional "+" or "-", then decimal digits, or hexadecimal
// digits after "$", "x", "X" or "0x", up to the end of the text. Anything else (an empty text, a
// trailing blank, a thousands separator) or a value outside the 32-bit signed range gives
// `fallback`.
std::int32_t ReadInt(std::string_view text, std::int32_t fallback);

}  // namespace sorvik
