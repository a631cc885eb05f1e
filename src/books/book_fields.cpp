// Listing a book record's fields.
#include "books/book_fields.h"

namespace sorvik {

// Numbers go through num, which writes them in decimal and sets Number; the text entries leave it
// false. A number that was not found therefore shows as 0, while missing text shows as empty.
std::vector<TBookField> BookFields(const TBookData& b) {
  auto num = [](std::string_view name, std::int32_t v) { return TBookField{name, std::to_string(v), true}; };
  return {
      {"Isbn", b.Isbn},
      {"Title", b.Title},
      {"YmText", b.YmText},
      {"Author", b.Author},
      {"AuthorReading", b.AuthorReading},
      {"SecondLine", b.SecondLine},
      {"Publisher", b.Publisher},
      num("Price", b.Price),
      num("KindCode", b.KindCode),
      {"Classification", b.Classification},
      num("Pages", b.Pages),
      num("SizeCm", b.SizeCm),
      {"Description", b.Description},
      {"DetailUrl", b.DetailUrl},
  };
}

}  // namespace sorvik
