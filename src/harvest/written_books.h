// The books an issue already has in the book master file, read from the file's tail when no record says.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace sorvik {

// Whether `line` (a book master line without its CR LF) is one of the issue whose lines carry
// `date` (yyyymmdd) in their twelfth column.
bool IsLineOfDate(std::string_view line, std::string_view date);

// What tells one book's line from another's whatever its detail page gave: its title column and
// its detail address (the last column). Two entries of one list that share an address have
// their own titles; one book listed twice has two lines, and each counts.
std::string BookKey(std::string_view line);

// The master file is only ever appended to, so a run of an issue that lost its record finds the
// issue's lines at the file's end: the lines after the last line of another date. Counted by
// book, so that an issue listing one book twice keeps both.
class TWrittenBooks {
 public:
  TWrittenBooks() = default;
  // Reads the whole lines at the end of `masterPath` that carry `date`; none when the file is
  // missing or cannot be read. A last line without its CR LF is no whole line and is passed over.
  static TWrittenBooks FromMasterTail(const std::string& masterPath, std::string_view date);

  // True, counting it off, when a line of the book of `line` is among them: that book is there.
  bool TakeOne(std::string_view line);
  int Count() const { return count_; }

 private:
  std::map<std::string, int> books_;
  int count_ = 0;
};

}  // namespace sorvik
