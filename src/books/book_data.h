// The book being assembled from its list line and detail page.
#pragma once

#include <cstdint>
#include <string>

namespace sorvik {

// One book at a time passes through this record; fields are code page 932 bytes, numbers are 0
// when nothing was found. Declared in the order of the book master line's columns.
struct TBookData {
  std::string Isbn;
  std::string Title;
  std::string YmText;
  std::string Author;
  std::string AuthorReading;
  std::string SecondLine;
  std::string Publisher;
  std::int32_t Price = 0;
  std::int32_t KindCode = 0;
  std::string Classification;
  std::int32_t Pages = 0;
  std::int32_t SizeCm = 0;
  std::string Description;
  std::string DetailUrl;
};

}  // namespace sorvik
