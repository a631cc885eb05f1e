// What the book code asks of, and tells, the keeper of how far the harvest has come.
#pragma once

#include <string_view>

namespace sorvik {

// The run driver keeps it for one run; the list page scanner and the book master writer call it
// for the category whose list page is being scanned.
class TBookProgress {
 public:
  virtual ~TBookProgress() = default;

  // Asked once for every entry the scanner hands on, in page order, empty list lines included:
  // false when an earlier run of this issue has written that entry, which is then passed over
  // without a fetch or a wait.
  virtual bool EntryDue() = 0;

  // True while the progress is on record, so that a book whose detail page download was cut off
  // by Stop, Skip or closing can be left to the next run, which writes it whole.
  virtual bool LeavesCutOffBooks() const = 0;

  // The current entry's line is about to be appended to the book master file, which is open and
  // locked. What the call records lets a later run tell whether the line got there. False when
  // the file holds the book's line already (a run that lost its record finds it there): the line
  // is then not appended, and the entry counts as written.
  virtual bool Appending(std::string_view line) = 0;
};

}  // namespace sorvik
