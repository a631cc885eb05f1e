// The keeper of an issue's progress for one run: how it begins, which entries are due, the record beside the appends.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "books/book_data.h"
#include "books/run_ports/book_progress.h"
#include "books/run_ports/run_form.h"
#include "books/run_ports/run_state.h"
#include "harvest/record/guarded_append.h"
#include "harvest/record/issue_mark.h"
#include "harvest/record/master_books.h"
#include "harvest/record/record_journal.h"
#include "harvest/record/run_record.h"

namespace sorvik {

// The order that makes every book of an issue land exactly once however a run ends, and whatever
// became of the record:
//  1. The book master file is the truth. Before a run appends, it reads the whole file for the
//     issue's lines (TMasterBooks) and counts them by the key the list page gives, its category
//     and detail address; an entry whose key the file holds is counted off and passed over, with
//     no fetch and no wait. The record never licenses an append: where it and the file disagree,
//     the file wins, and the run's end says so in one line.
//  2. Before a book's line is appended, an entry naming the book and the file's size is appended
//     to the record and synced (TGuardedAppend, TRecordJournal), after every earlier line is
//     synced. A later run reads at that offset whether the line got there, and cuts off a
//     half-written line of its own.
//  3. A category is done once its list page was scanned to its end with no stop and no skip; a
//     run that found every ticked category done marks the issue complete. A list page the site
//     does not have (404, 410) never closes a category while its issue is current.
//  4. No line is appended that the record does not name: a run that cannot write its first record
//     appends nothing, and one whose record stops taking writes ends before the next append.
//  5. A book whose detail page still fails for a moment after its second try is left due: the
//     run goes on past it, and the run's end tries it once more and writes it, whole or from its
//     list line. Until then its category is not done, so a run cut off before its end fetches
//     the category's list page again, and the master file, not holding the book, has it fetched
//     (the record counted it with the entries after it: the run's end says the file won).
//  6. Issues only go forward: the latest issue begun is kept in the record and in the issue mark
//     beside it, and an index naming an older one changes nothing. The same number under a
//     corrected date is the same issue, and its lines keep the date it was begun under.
class TIssueProgress : public TBookProgress, private TAppendRecord {
 public:
  // `recordPath` is where the record is kept, `markPath` the issue mark, `masterPath` the book
  // master file it is checked against.
  TIssueProgress(TRunForm form, std::string recordPath, std::string markPath, std::string masterPath);

  enum TStart {
    Harvest,           // the run goes on with the category loop
    NothingLeft,       // nothing of the issue is left: the caller writes the skip line
    OlderIssue,        // the index names an older issue than one begun here: said in the log, nothing changes
    Stopped,           // a stop came while the book master file was read: the caller writes the skip line
    CannotKeepRecord,  // the record naming this issue could not be written: nothing may be appended
    MasterUnreadable,  // the book master file is there but could not be read: nothing may be appended
  };
  // Reads the issue mark and the record of earlier runs, and the book master file for the issue's
  // lines, writes (and syncs) this run's first record, and writes the log and memo lines of how
  // this run begins. The issue is `issueNumber` under a heading whose lines would carry
  // `headingDate` (yyyymmdd); `checkOn` is the change check's setting, `unchanged` its result (the
  // saved index is refreshed only when a run completes its issue).
  TStart Begin(std::int32_t issueNumber, const std::string& headingDate, bool checkOn, bool unchanged);
  // For CannotKeepRecord and MasterUnreadable, what the user is told (code page 932).
  const std::string& Problem() const { return problem_; }
  // After Harvest: the date (yyyymmdd) the issue's lines carry, the heading's unless an earlier
  // run began the issue under another.
  const std::string& IssueDate() const { return issueDate_; }
  // After Harvest: the record of the previous issue when it was left unfinished, whose categories
  // still due the run names before it moves on (NameWhatTheOldIssueNeverGot).
  const std::optional<TRunRecord>& PreviousUnfinished() const { return previousUnfinished_; }

  // For the category loop: whether a ticked category still has books to write in this issue, and
  // the turn of one that has.
  bool CategoryDue(int index) const;
  void BeginCategory(int index);
  void EndCategory(bool scannedToItsEnd);
  // After the loop; `uninterrupted` when no stop and no skip was requested. True when the issue
  // is now complete: every category this run came to is done.
  bool EndRun(bool uninterrupted);
  // No book of the issue is written yet, by this run or an earlier one.
  bool NothingWritten() const;

  bool EntryDue(std::string_view category, std::string_view detailUrl, bool writesALine) override;
  bool LeavesCutOffBooks() const override { return keeping_; }
  bool LeaveDue(const std::string& listLine, const std::string& category, const TBookData& book) override;
  bool RetryingDue() const override { return retryingDue_; }
  // After the category loop, with no stop, no skip and the site answering: each book left due is
  // fetched once more and written, whole or from its list line, until a stop, a skip or a silent
  // site; a book not come to keeps its category open, and the next run fetches it there.
  void RetryDueBooks(TRunState& state, const std::function<bool()>& goOn);
  // Books left due and not yet written.
  int BooksDue() const { return static_cast<int>(due_.size()); }
  // Where the writer hands its lines while this run keeps the record.
  TBookLineSink& Lines() { return lines_; }

 private:
  bool NameNextBook(std::string_view line, std::uint64_t offset) override;
  std::string NotKept() const override;

  TStart Continue(TRunRecord earlier);
  TStart StartAfresh(const std::optional<TRunRecord>& earlier, std::int32_t issueNumber, bool checkOn);
  bool ReadMaster();

  TPendingLine FindPending(const TPendingBook& pending) const;
  TPendingLine SettlePending(const TPendingBook& pending);
  void NoteTicks();
  int FirstDue(int category) const;
  bool WriteFirst();
  bool Write();
  void NoteUnwritable();

  TRunForm form_;
  std::string recordPath_;
  std::string markPath_;
  std::string masterPath_;
  std::optional<TIssueName> mark_;
  std::optional<TRunRecord> previousUnfinished_;
  std::string issueDate_;
  // The record of this run's issue, also after it could no longer be written: what it says is
  // done stays done for the rest of the run.
  std::optional<TRunRecord> record_;
  bool keeping_ = false;
  bool continued_ = false;
  std::array<bool, kCategoryCount> turnThisRun_{};
  int category_ = -1;
  int nextEntry_ = 0;
  int entry_ = -1;
  // A book left due: where it stands in its list page, and what the list page gave of it.
  struct TDueBook {
    int Category = 0;
    int Entry = 0;
    std::string CategoryName;
    std::string ListLine;
    TBookData Book;
  };
  std::vector<TDueBook> due_;
  bool retryingDue_ = false;
  // Scanned to its end this run: done once its books left due are written.
  std::array<bool, kCategoryCount> scannedToEnd_{};
  TRecordJournal journal_;
  TGuardedAppend lines_;
  std::string problem_;
  bool unwritableNoted_ = false;
  // The issue's lines the master file held when the run began, counted off as entries find them;
  // none read with the change check off, which asks for the whole issue again.
  std::optional<TMasterBooks> master_;
  int masterLines_ = 0;        // of the issue, as the run began
  int foundInMaster_ = 0;      // entries the record did not count, found in the master file
  int missingFromMaster_ = 0;  // entries the record counted, missing from the master file
};

}  // namespace sorvik
