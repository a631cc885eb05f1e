// Building the book master line.
#include "books/book_master_line.h"

#include "support/text/cp932_marks.h"
#include "support/time/date_time.h"

namespace sorvik {
namespace {

// The writer cuts an existing file at an end-of-file byte near its end, and readers of such files
// stop there, so one inside a value would cost this line's tail, and the lines after it, at the
// next append. It can only come from a page as a stray control byte, and a blank takes its place.
void AppendValue(std::string& line, std::string_view value) {
  std::size_t start = line.size();
  line.append(value);
  for (std::size_t i = start; i < line.size(); ++i) {
    if (line[i] == kEndOfFileByte) line[i] = ' ';
  }
}

}  // namespace

std::string BuildBookMasterLine(const TBookData& Book, std::string_view CategoryName, double ReleaseDate) {
  std::string line;
  line.reserve(Book.Isbn.size() + Book.Title.size() + Book.YmText.size() + Book.Author.size() +
               Book.AuthorReading.size() + Book.SecondLine.size() + Book.Publisher.size() + CategoryName.size() +
               Book.Classification.size() + Book.Description.size() + Book.DetailUrl.size() + 96);
  line += '"';
  AppendValue(line, Book.Isbn);
  for (const std::string* quoted :
       {&Book.Title, &Book.YmText, &Book.Author, &Book.AuthorReading, &Book.SecondLine, &Book.Publisher}) {
    line += "\",\"";
    AppendValue(line, *quoted);
  }
  line += "\",";
  line += std::to_string(Book.Price);
  line += ',';
  line += std::to_string(Book.KindCode);
  line += ',';
  AppendValue(line, CategoryName);
  line += ',';
  AppendValue(line, Book.Classification);
  line += ',';
  line += FormatYyyymmdd(ReleaseDate);
  line += ',';
  line += std::to_string(Book.Pages);
  line += ',';
  line += std::to_string(Book.SizeCm);
  line += ",\"";
  AppendValue(line, Book.Description);
  line += "\",\"";
  AppendValue(line, Book.DetailUrl);
  line += '"';
  return line;
}

}  // namespace sorvik
