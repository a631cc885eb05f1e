// Overlay of the list line's fields, the ISBN fallback and the kind code.
#include "books/list_line.h"

#include <optional>
#include <string>

#include "books/detail_extractors.h"
#include "support/text/cp932_marks.h"
#include "support/text/fixed_text.h"
#include "support/text/jtrim.h"
#include "support/text/marker_search.h"
#include "support/text/number_text.h"

namespace sorvik {
namespace {

const JText kComic{"コミック"};
const JText kPaperback{"文庫"};

// Takes the next field off the front of `rest`: the trimmed text before the first ";" when that
// ";" is not the first byte. An empty field is not taken and stays, so no later field is either.
// ";" is below 0x40, so a plain byte search cannot hit the second byte of a character.
std::optional<std::string> TakeField(std::string& rest) {
  std::size_t semi = rest.find(';');
  if (semi == std::string::npos || semi == 0) return std::nullopt;
  std::string field = JTrim(std::string_view(rest).substr(0, semi));
  rest.erase(0, semi + 1);
  return field;
}

}  // namespace

void OverlayListLine(std::string_view ListLine, TBookData& Book) {
  std::string rest(ListLine);
  if (auto author = TakeField(rest)) Book.Author = *author;
  if (auto publisher = TakeField(rest)) {
    std::size_t slash = FindMarker(*publisher, "/");
    Book.Publisher = slash == std::string::npos ? *publisher : JTrim(std::string_view(*publisher).substr(0, slash));
  }
  if (auto price = TakeField(rest)) {
    std::size_t yen = FindMarker(*price, kYen.str());
    Book.Price = yen == std::string::npos ? 0 : ReadInt(std::string_view(*price).substr(0, yen), 0);
  }
  if (auto classification = TakeField(rest)) {
    Book.Classification = *classification;
    if (!Book.Classification.empty() && Book.Classification[0] == 'B') {
      Book.Classification.erase(0, 1);
      Book.KindCode = kKindPaperback;
    }
  }
  TakeField(rest);  // the fifth field is not used

  // An ISBN from the detail page is never replaced.
  if (TrimControls(Book.Isbn).empty()) Book.Isbn = NormalizeIsbn(JTrim(rest));

  if (ContainsMarker(Book.SecondLine, kComic.str())) {
    Book.KindCode = kKindComic;
  } else if (ContainsMarker(Book.SecondLine, kPaperback.str())) {
    Book.KindCode = kKindPaperback;
  }
}

}  // namespace sorvik
