// How a run begins from the record of earlier runs, and the record's writes around each book.
#include "harvest/record/issue_progress.h"

#include <algorithm>
#include <utility>

#include "books/book_master_writer.h"
#include "harvest/record/record_texts.h"
#include "support/files/durable_file.h"
#include "support/files/shown_path.h"
#include "support/text/log_texts.h"

namespace sorvik {
namespace {

// A record holds one book line at most, and entries up to the size at which it is written whole
// again; a file far larger is none of ours and is not read.
constexpr std::uint64_t kMaxRecordSize = kLongestPendingLine + TRecordJournal::kCompactAt + (64 << 10);

}  // namespace

TIssueProgress::TIssueProgress(TRunForm form, std::string recordPath, std::string markPath, std::string masterPath)
    : form_(form),
      recordPath_(recordPath),
      markPath_(std::move(markPath)),
      masterPath_(masterPath),
      journal_(std::move(recordPath)),
      lines_(*this, std::move(masterPath)) {}

TIssueProgress::TStart TIssueProgress::Begin(std::int32_t issueNumber, const std::string& headingDate, bool checkOn,
                                             bool unchanged) {
  std::optional<TRunRecord> earlier;
  const std::optional<std::uint64_t> size = RegularFileSize(recordPath_);
  const bool recordThere = size.has_value();
  if (size) {
    std::optional<std::string> text = *size <= kMaxRecordSize ? ReadFileBytes(recordPath_) : std::nullopt;
    if (text) earlier = ParseRunRecord(*text);
    // A pending book at a place no append of ours began could only make the run cut bytes it
    // did not write.
    if (earlier && earlier->Pending && FindPending(*earlier->Pending) == TPendingLine::Refused) earlier.reset();
  }
  // Issues only go forward: a proxy or a cache serving an older index again is no new issue.
  mark_ = ReadIssueMark(markPath_);
  std::optional<TIssueName> latest = mark_;
  if (earlier && (!latest || earlier->IssueNumber > latest->Number))
    latest = TIssueName{earlier->IssueNumber, earlier->IssueDate};
  if (latest && issueNumber < latest->Number) {
    form_.Report.WriteLog(FillText(kLogOlderIssue, {std::to_string(issueNumber), std::to_string(latest->Number)}),
                          false);
    return OlderIssue;
  }
  // The same number under a corrected date is the same issue: its remaining lines carry the date
  // its first lines do, so that the issue's lines stay one date and the check finds them all.
  const bool ofThisIssue = earlier && earlier->IssueNumber == issueNumber;
  issueDate_ = ofThisIssue ? earlier->IssueDate : latest && latest->Number == issueNumber ? latest->Date : headingDate;
  if (checkOn && ofThisIssue) {
    if (earlier->Complete) return NothingLeft;
    return Continue(std::move(*earlier));
  }
  // The saved index is refreshed only by a run that completed its issue, so an unchanged index
  // with no record at all is an issue done. A record that is there but cannot be read, or names
  // another issue, proves nothing of the saved index: the issue is harvested, checked against the
  // master file.
  if (checkOn && unchanged && !recordThere) return NothingLeft;
  if (recordThere && !earlier) form_.Report.WriteLog(kLogRecordUnreadable, false);
  // A new issue after a finished one is the common week and says nothing; another issue's record
  // beside the saved index of this one is worth a line.
  if (checkOn && earlier && !ofThisIssue && unchanged) form_.Report.WriteLog(kLogRecordOfAnotherIssue, false);
  if (earlier && !ofThisIssue && !earlier->Complete && earlier->UnfinishedCategories() > 0) {
    const std::string line = FillText(kLogPreviousUnfinished, {std::to_string(earlier->UnfinishedCategories())});
    form_.Report.WriteLog(line, false);
    form_.Report.MemoAdd(line);
    previousUnfinished_ = earlier;
  }
  return StartAfresh(earlier, issueNumber, checkOn);
}

TIssueProgress::TStart TIssueProgress::Continue(TRunRecord earlier) {
  record_ = std::move(earlier);
  continued_ = true;
  if (record_->Pending) {
    TCategoryProgress& c = record_->Categories[record_->Pending->Category];
    if (SettlePending(*record_->Pending) == TPendingLine::Written) c.NextEntry = record_->Pending->Entry + 1;
    record_->Pending.reset();
  }
  // Only a run with the change check on continues a record.
  if (!ReadMaster()) return problem_.empty() ? Stopped : MasterUnreadable;
  int done = 0, entries = 0;
  for (const TCategoryProgress& c : record_->Categories) {
    done += c.Done ? 1 : 0;
    entries += c.Begun && !c.Done ? c.NextEntry : 0;
  }
  const std::string line = FillText(kLogContinuing, {std::to_string(done), std::to_string(entries)});
  NoteTicks();
  if (!WriteFirst()) return CannotKeepRecord;
  form_.Report.WriteLog(line, false);
  form_.Report.MemoAdd(line);
  return Harvest;
}

TIssueProgress::TStart TIssueProgress::StartAfresh(const std::optional<TRunRecord>& earlier, std::int32_t issueNumber,
                                                   bool checkOn) {
  // Whatever issue it belonged to, a line the earlier run left half-written is its own to clear.
  if (earlier && earlier->Pending) SettlePending(*earlier->Pending);
  // With the change check off every run harvests the whole issue again, as asked.
  if (checkOn && !ReadMaster()) return problem_.empty() ? Stopped : MasterUnreadable;
  record_.emplace();
  record_->IssueNumber = issueNumber;
  record_->IssueDate = issueDate_;
  NoteTicks();
  return WriteFirst() ? Harvest : CannotKeepRecord;
}

// The whole file, a buffer at a time; a stop (the button, a close, SIGTERM) between two buffers
// ends the read, and the run then appends nothing. The messages are handled only between
// buffers, so a file of one buffer costs no round of them.
bool TIssueProgress::ReadMaster() {
  bool first = true;
  master_ = TMasterBooks::FromFile(masterPath_, issueDate_, [this, &first] {
    if (!first) form_.Control.ProcessMessages();
    first = false;
    return !form_.Control.StopRequested();
  });
  switch (master_->Outcome()) {
    case TMasterBooks::Read:
      masterLines_ = master_->Count();
      return true;
    case TMasterBooks::Interrupted:
      return false;
    case TMasterBooks::Unreadable:
      problem_ = FillText(kLogMasterUnreadable, {master_->Problem()});
      return false;
  }
  return false;
}

// Before anything is appended, the run must know its record can be kept: a run without one would
// be appended again in full by the next run.
bool TIssueProgress::WriteFirst() {
  // The issue mark goes first: once a record names the issue, so does the mark.
  if (!mark_ || record_->IssueNumber > mark_->Number) {
    const TIssueName issue{record_->IssueNumber, record_->IssueDate};
    if (WriteIssueMark(markPath_, issue)) mark_ = issue;
  }
  // What the master file holds now (the host's own lines, a line a killed run appended and never
  // synced, which this record may count) goes to the disk before the record does. Synced here,
  // while no appender holds the file: Windows gives no second handle write access to a file an
  // appender holds.
  SyncFileUnlessSynced(masterPath_);
  keeping_ = journal_.Start(*record_);
  if (!keeping_) problem_ = NotKept();
  return keeping_;
}

std::string TIssueProgress::NotKept() const { return FillText(kLogRecordNotKept, {ShownPath(recordPath_)}); }

TPendingLine TIssueProgress::FindPending(const TPendingBook& pending) const {
  const std::uint64_t size = RegularFileSize(masterPath_).value_or(0);
  const TPendingWindow at = PendingWindow(pending);
  const std::string window = ReadFileRange(masterPath_, at.start, at.length).value_or(std::string());
  return FindPendingLine(pending, window, size);
}

TPendingLine TIssueProgress::SettlePending(const TPendingBook& pending) {
  const TPendingLine found = FindPending(pending);
  // Only a tail that is the start of our own line is cut; a failed cut leaves the file as it was.
  if (found == TPendingLine::HalfWritten) CutFileBack(masterPath_, pending.Offset);
  return found;
}

// Ticks are noted as the run finds them, so that a later issue can say how many were left.
void TIssueProgress::NoteTicks() {
  for (int i = 0; i < kCategoryCount; ++i) {
    if (form_.Control.CategoryChecked(i)) record_->Categories[i].Begun = true;
  }
}

bool TIssueProgress::CategoryDue(int index) const { return !record_ || !record_->Categories[index].Done; }

void TIssueProgress::BeginCategory(int index) {
  category_ = index;
  entry_ = -1;
  nextEntry_ = 0;
  turnThisRun_[index] = true;
  if (!record_) return;
  record_->Categories[index].Begun = true;
  nextEntry_ = record_->Categories[index].NextEntry;
}

int TIssueProgress::FirstDue(int category) const {
  int first = -1;
  for (const TDueBook& d : due_)
    if (d.Category == category && (first < 0 || d.Entry < first)) first = d.Entry;
  return first;
}

bool TIssueProgress::LeaveDue(const std::string& listLine, const std::string& category, const TBookData& book) {
  // Without a record a run cut off before its end would lose the book: it is written now.
  if (!keeping_ || category_ < 0) return false;
  due_.push_back(TDueBook{category_, entry_, category, listLine, book});
  return true;
}

void TIssueProgress::RetryDueBooks(TRunState& state, const std::function<bool()>& goOn) {
  if (!record_) return;
  retryingDue_ = true;
  while (!due_.empty() && goOn()) {
    const TDueBook d = due_.front();
    category_ = d.Category;
    entry_ = d.Entry;
    state.Book = d.Book;
    WriteBookRecord(d.ListLine, d.CategoryName, state);
    // No line named: the fetch was cut off by a stop or a skip, and the book waits for the next run.
    const bool written =
        record_->Pending && record_->Pending->Category == d.Category && record_->Pending->Entry == d.Entry;
    if (!written) break;
    record_->Pending.reset();
    due_.erase(due_.begin());
    // The record named the book as its category's next entry while its line was appended; a
    // category not done counts again, by the master file, the entries after it.
    if (scannedToEnd_[d.Category] && FirstDue(d.Category) < 0) record_->Categories[d.Category].Done = true;
  }
  retryingDue_ = false;
}

bool TIssueProgress::EntryDue(std::string_view category, std::string_view detailUrl, bool writesALine) {
  const bool recordCountsIt = ++entry_ < nextEntry_;
  if (!writesALine || !master_) return !recordCountsIt;
  const bool inMaster = master_->TakeOne(ListedBookKey(category, detailUrl));
  if (inMaster && !recordCountsIt) ++foundInMaster_;
  if (!inMaster && recordCountsIt) ++missingFromMaster_;
  if (inMaster && record_) {
    // Done; the record says so with the next book's entry or the run's end. The last line this run
    // appended, if any, is there: its append came back.
    TCategoryProgress& c = record_->Categories[category_];
    c.NextEntry = std::max(c.NextEntry, entry_ + 1);
    record_->Pending.reset();
  }
  return !inMaster;
}

bool TIssueProgress::NameNextBook(std::string_view line, std::uint64_t offset) {
  if (!keeping_) return true;
  record_->Categories[category_].NextEntry = entry_;
  record_->Pending = TPendingBook{category_, entry_, offset, std::string(line)};
  // The line is not appended unnamed: the record left is the last one written, which the file
  // still agrees with.
  return Write();
}

void TIssueProgress::EndCategory(bool scannedToItsEnd) {
  if (!record_) return;
  TCategoryProgress& c = record_->Categories[category_];
  // The scan came back normally, so the line it was appending got there.
  if (record_->Pending && record_->Pending->Category == category_) {
    c.NextEntry = record_->Pending->Entry + 1;
    record_->Pending.reset();
  }
  scannedToEnd_[category_] = scannedToItsEnd;
  // A book left due keeps its category open until the run's end has written it.
  if (scannedToItsEnd && FirstDue(category_) < 0) c.Done = true;
  // Recorded with the next book's entry or the run's end, not by a write of its own: a kill
  // before then leaves the record naming this category's last book, found written, so the next
  // run fetches the list page again, passes every entry already counted and closes the category
  // with nothing appended.
}

bool TIssueProgress::EndRun(bool uninterrupted) {
  if (!record_) return false;
  bool complete = uninterrupted;
  for (int i = 0; i < kCategoryCount; ++i) complete = complete && (!turnThisRun_[i] || record_->Categories[i].Done);
  record_->Complete = complete;
  if (foundInMaster_ > 0 || missingFromMaster_ > 0) {
    form_.Report.WriteLog(
        continued_ ? FillText(kLogMasterWins, {std::to_string(foundInMaster_), std::to_string(missingFromMaster_)})
                   : FillText(kLogMasterHolds, {std::to_string(foundInMaster_)}),
        false);
  }
  if (keeping_ && !Write()) NoteUnwritable();
  journal_.Close();
  return complete && keeping_;
}

bool TIssueProgress::NothingWritten() const {
  if (!record_ || masterLines_ > 0) return false;
  for (const TCategoryProgress& c : record_->Categories)
    if (c.Done || c.NextEntry > 0) return false;
  return true;
}

bool TIssueProgress::Write() {
  // The lines before the record's pending book must be on the disk before a record that counts
  // them done is.
  SyncFileUnlessSynced(masterPath_);
  if (journal_.Add(*record_)) return true;
  // The record on the disk stays as its last whole entry left it: older, but every line it does
  // not count is one this run appended after naming it there, so a later run still writes each
  // book once.
  return false;
}

// The run's last write: the record left on the disk is older, and the next run settles the rest
// from it and the master file.
void TIssueProgress::NoteUnwritable() {
  if (unwritableNoted_) return;
  unwritableNoted_ = true;
  form_.Report.WriteLog(FillText(kLogRecordUnwritable, {ShownPath(recordPath_)}), true);
}

}  // namespace sorvik
