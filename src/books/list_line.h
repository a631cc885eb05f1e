// The list line of an entry laid over the book record.
#pragma once

#include <string_view>

#include "books/book_data.h"

namespace sorvik {

// The list line holds "author;publisher/...;price円;classification;fifth;rest-with-ISBN". Each of
// the first five fields that is there and not empty replaces the detail page's value (the fifth
// is dropped); the first empty or missing field ends the taking. Then the ISBN falls back to the
// rest of the line when the detail page gave none, and SecondLine settles the kind code:
// "コミック" 79, else "文庫" 193.
void OverlayListLine(std::string_view ListLine, TBookData& Book);

}  // namespace sorvik
