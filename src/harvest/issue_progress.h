// The keeper of an issue's progress for one run: how the run begins, and the record kept in step with the book master
// file.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "books/book_progress.h"
#include "books/run_form.h"
#include "harvest/run_record.h"

namespace sorvik {

// The order that makes every book of an issue land exactly once however a run ends:
//  1. Before a book's line is appended, the book master file is synced (so every earlier line is
//     on the disk) and the record is replaced whole, naming the book and the file's size.
//  2. A later run reads at that offset whether the line got there: written, it counts as done;
//     missing, the book is due; cut short, our own partial line is cut off and the book is due.
//  3. A category is done once its list page was scanned to its end with no stop and no skip; a
//     run that found every ticked category done marks the issue complete.
// No failure of the record is fatal: the run then goes on as it would without one, and says so.
class TIssueProgress : public TBookProgress {
 public:
  // `recordPath` is where the record is kept, `masterPath` the book master file it is checked
  // against.
  TIssueProgress(TRunForm form, std::string recordPath, std::string masterPath);

  // Reads the record of earlier runs and writes the log and memo lines of how this run begins.
  // `indexPath` is the fresh index (missing when its fetch failed), `checkOn` the change check's
  // setting, `unchanged` its result. True when the run harvests; false when nothing of the issue
  // is left, and the caller writes the skip line.
  bool Begin(const std::string& indexPath, bool checkOn, bool unchanged);

  // For the category loop: whether a ticked category still has books to write in this issue, and
  // the turn of one that has.
  bool CategoryDue(int index) const;
  void BeginCategory(int index);
  void EndCategory(bool scannedToItsEnd);
  // After the loop; `uninterrupted` when no stop and no skip was requested.
  void EndRun(bool uninterrupted);

  bool EntryDue() override;
  bool LeavesCutOffBooks() const override { return keeping_; }
  void Appending(std::string_view line) override;

 private:
  void Continue(TRunRecord earlier);
  void StartAfresh(const std::optional<TRunRecord>& earlier, const std::string& index);
  TPendingLine SettlePending(const TPendingBook& pending);
  void NoteTicks();
  bool Write();

  TRunForm form_;
  std::string recordPath_;
  std::string masterPath_;
  // The record of this run's issue, also after it could no longer be written: what it says is
  // done stays done for the rest of the run.
  std::optional<TRunRecord> record_;
  bool keeping_ = false;
  std::array<bool, kCategoryCount> turnThisRun_{};
  int category_ = -1;
  int nextEntry_ = 0;
  int entry_ = -1;
};

}  // namespace sorvik
