// What the book code asks of, and tells, the keeper of how far the harvest has come.
#pragma once

#include <string>
#include <string_view>

#include "books/book_data.h"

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

  // A book whose detail page still fails for a moment after its second try: true when the keeper
  // holds it (`listLine`, and `book` as the list page gave it) to be tried once more at the run's
  // end, which writes nothing now. False when it must be written now, from its list line.
  virtual bool LeaveDue(const std::string& /*listLine*/, const std::string& /*category*/, const TBookData& /*book*/) {
    return false;
  }
  // True while the run's end tries the books left due: one fetch each, and none is left again.
  virtual bool RetryingDue() const { return false; }
};

}  // namespace sorvik
