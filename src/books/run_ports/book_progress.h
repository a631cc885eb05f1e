// What the book code asks of, and tells, the keeper of how far the harvest has come.
#pragma once

#include <string_view>

namespace sorvik {

// The run driver keeps it for one run; the list page scanner and the book master writer call it
// for the category whose list page is being scanned.
class TBookProgress {
 public:
  virtual ~TBookProgress() = default;

  // Asked once for every entry the scanner hands on, in page order, empty list lines included
  // (`writesALine` false: the writer writes nothing for them, yet they have their place). The
  // entry is named by what the list page alone gives, its category and its detail address. False
  // when the book is written already, which is then passed over without a fetch or a wait.
  virtual bool EntryDue(std::string_view category, std::string_view detailUrl, bool writesALine) = 0;

  // True while the progress is on record, so that a book whose detail page download was cut off
  // by Stop, Skip or closing can be left to the next run, which writes it whole.
  virtual bool LeavesCutOffBooks() const = 0;
};

}  // namespace sorvik
