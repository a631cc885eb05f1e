// The 40 subject categories of the new-release pages: their names and list page codes.
#pragma once

#include <array>
#include <string_view>

#include "support/text/fixed_text.h"

namespace sorvik {

constexpr int kCategoryCount = 40;

// Index i names the same category in both tables; the check list, the stored ticks and the run
// driver's loop all rest on exactly this order. A name is what the user ticks and what each book
// line records; a code is the "j_<code>.htm" part of the list page's name (not zero-padded).
extern const std::array<JText, kCategoryCount> CategoryNames;
extern const std::array<std::string_view, kCategoryCount> CategoryCodes;

// True when `text` (already trimmed) equals a category name byte for byte, or the detail pages'
// second spelling of entry 1.
bool IsCategoryName(std::string_view text);

}  // namespace sorvik
