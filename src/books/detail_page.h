// The detail page reader: fills a book's fields from its saved detail page.
#pragma once

#include <string>

#include "books/run_ports/run_state.h"

namespace sorvik {

// Reads the temporary detail page (DetailPagePath) into State.Book: YmText, Author,
// AuthorReading, Publisher, Price, Pages, SizeCm, Classification, KindCode, Isbn, Description,
// and, when the page's title line is the longer one, Title and SecondLine. Appends to
// Classification and Description, which the caller has cleared. A missing file fills nothing;
// a page that cannot be loaded or held in memory throws (nothing is filled then); a failure
// while reading it ends the reading quietly.
void ParseDetailPage(TRunState& State);

// The same for the page saved at `path`.
void ParseDetailPage(TRunState& State, const std::string& path);

}  // namespace sorvik
