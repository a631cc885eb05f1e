// The fields of a book record by name, in the order of the book master line's columns.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "books/book_data.h"

namespace sorvik {

struct TBookField {
  std::string_view Name;  // the field's designed name, as "Isbn" or "SizeCm"
  std::string Value;      // code page 932 bytes; a number in decimal
  bool Number = false;
};

// For showing a record to a person or comparing one in a test, field by field.
std::vector<TBookField> BookFields(const TBookData& book);

}  // namespace sorvik
