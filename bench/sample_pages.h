// Realistic pages for the benchmarks, generated the same way every run: a list page and a detail page.
#pragma once

#include <cstddef>
#include <string>

namespace sorvik::bench {

// A category list page in code page 932 of about `targetBytes`: heading, a table of book entries
// (link with href, title, second line, list line with ";" fields), fonts with class, references.
std::string ListPage(std::size_t targetBytes = 100 * 1024);

// A book detail page in code page 932 of about `targetBytes`: the three leading tables, title and
// author areas, the data line with price, size and pages, classification, ISBN and description.
std::string DetailPage(std::size_t targetBytes = 10 * 1024);

}  // namespace sorvik::bench
