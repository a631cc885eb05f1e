// The keeper of an issue's progress for one run: how the run begins, and the record kept in step with the book master
// file.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "books/book_progress.h"
#include "books/run_ports/run_form.h"
#include "harvest/record_journal.h"
#include "harvest/run_record.h"
#include "harvest/written_books.h"

namespace sorvik {

// The order that makes every book of an issue land exactly once however a run ends:
//  1. Before a book's line is appended, the book master file is synced (so every earlier line is
//     on the disk; its own close after each line has done so already) and an entry naming the book
//     and the file's size is appended to the record and synced (TRecordJournal). The record is
//     replaced whole only as the run begins. A torn last entry reads as the state before it: its
//     book's line waits for the entry's sync, so none of it was appended.
//  2. A later run reads at that offset whether the line got there: written, it counts as done;
//     missing, the book is due; cut short, our own partial line is cut off and the book is due.
//  3. A category is done once its list page was scanned to its end with no stop and no skip; a
//     run that found every ticked category done marks the issue complete. A category's end goes
//     to the disk with the next entry or the run's end: lost to a kill, it costs the list page
//     once more, never a line (the record still names the category's last book, found written).
//  4. No line is appended that the record does not name: a run that cannot write its first record
//     appends nothing, and one whose record stops taking writes ends before the next append,
//     leaving the last record it wrote, which the file still agrees with.
//  5. The record names its issue by the index page's heading (number and date). Without a record
//     of this issue (none, damaged, or another issue's) the run harvests the issue from its
//     start, and a book whose line the master file's tail already holds for this issue's date is
//     not appended again: a lost record costs fetches, never a line lost or doubled.
class TIssueProgress : public TBookProgress {
 public:
  // `recordPath` is where the record is kept, `masterPath` the book master file it is checked
  // against.
  TIssueProgress(TRunForm form, std::string recordPath, std::string masterPath);

  enum TStart {
    Harvest,           // the run goes on with the category loop
    NothingLeft,       // nothing of the issue is left: the caller writes the skip line
    CannotKeepRecord,  // the record naming this issue could not be written: nothing may be appended
  };
  // Reads the record of earlier runs, writes (and syncs) this run's first record, and writes the
  // log and memo lines of how this run begins. The issue is `issueNumber` with book lines dated
  // `issueDate` (yyyymmdd); `checkOn` is the change check's setting, `unchanged` its result (the
  // saved index is refreshed only when a run completes its issue).
  TStart Begin(std::int32_t issueNumber, const std::string& issueDate, bool checkOn, bool unchanged);
  // For CannotKeepRecord, what the user is told (code page 932).
  const std::string& Problem() const { return problem_; }

  // For the category loop: whether a ticked category still has books to write in this issue, and
  // the turn of one that has.
  bool CategoryDue(int index) const;
  void BeginCategory(int index);
  void EndCategory(bool scannedToItsEnd);
  // A category the site says has no list this issue, once the issue is plainly there.
  void CloseCategory(int index);
  // After the loop; `uninterrupted` when no stop and no skip was requested. True when the issue
  // is now complete: every category this run came to is done.
  bool EndRun(bool uninterrupted);

  bool EntryDue() override;
  bool LeavesCutOffBooks() const override { return keeping_; }
  bool Appending(std::string_view line) override;

 private:
  bool Continue(TRunRecord earlier);
  bool StartAfresh(const std::optional<TRunRecord>& earlier, std::int32_t issueNumber, const std::string& issueDate,
                   bool checkOn);
  TPendingLine FindPending(const TPendingBook& pending) const;
  TPendingLine SettlePending(const TPendingBook& pending);
  void NoteTicks();
  bool WriteFirst();
  bool Write();
  void NoteUnwritable();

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
  TRecordJournal journal_;
  std::string problem_;
  bool unwritableNoted_ = false;
  // The issue's lines the master file already held when the run began without its record.
  TWrittenBooks written_;
};

}  // namespace sorvik
