// How a run begins from the record of earlier runs, and the record's writes around each book.
#include "harvest/issue_progress.h"

#include <initializer_list>
#include <stdexcept>
#include <utility>

#include "support/durable_file.h"
#include "support/log_texts.h"
#include "support/shown_path.h"

namespace sorvik {
namespace {

// A record holds one book line at most, and entries up to the size at which it is written whole
// again; a file far larger is none of ours and is not read.
constexpr std::uint64_t kMaxRecordSize = kLongestPendingLine + TRecordJournal::kCompactAt + (64 << 10);

// "%1", "%2", ... replaced in order. The pattern is code page 932, where "%" and the digits never
// stand as the second byte of a character, so a byte search is safe.
std::string Fill(const std::string& pattern, std::initializer_list<std::string> values) {
  std::string text = pattern;
  int n = 1;
  for (const std::string& value : values) {
    const std::string mark = "%" + std::to_string(n++);
    if (std::size_t at = text.find(mark); at != std::string::npos) text.replace(at, mark.size(), value);
  }
  return text;
}

}  // namespace

TIssueProgress::TIssueProgress(TRunForm form, std::string recordPath, std::string masterPath)
    : form_(form), recordPath_(recordPath), masterPath_(std::move(masterPath)), journal_(std::move(recordPath)) {}

TIssueProgress::TStart TIssueProgress::Begin(std::int32_t issueNumber, const std::string& issueDate, bool checkOn,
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
  const bool ofThisIssue = earlier && earlier->OfIssue(issueNumber, issueDate);
  if (checkOn && ofThisIssue) {
    if (earlier->Complete) return NothingLeft;
    return Continue(std::move(*earlier)) ? Harvest : CannotKeepRecord;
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
    const std::string line = Fill(kLogPreviousUnfinished, {std::to_string(earlier->UnfinishedCategories())});
    form_.Report.WriteLog(line, false);
    form_.Report.MemoAdd(line);
  }
  return StartAfresh(earlier, issueNumber, issueDate, checkOn) ? Harvest : CannotKeepRecord;
}

bool TIssueProgress::Continue(TRunRecord earlier) {
  record_ = std::move(earlier);
  if (record_->Pending) {
    TCategoryProgress& c = record_->Categories[record_->Pending->Category];
    if (SettlePending(*record_->Pending) == TPendingLine::Written) c.NextEntry = record_->Pending->Entry + 1;
    record_->Pending.reset();
  }
  int done = 0, entries = 0;
  for (const TCategoryProgress& c : record_->Categories) {
    done += c.Done ? 1 : 0;
    entries += c.Begun && !c.Done ? c.NextEntry : 0;
  }
  const std::string line = Fill(kLogContinuing, {std::to_string(done), std::to_string(entries)});
  NoteTicks();
  if (!WriteFirst()) return false;
  form_.Report.WriteLog(line, false);
  form_.Report.MemoAdd(line);
  return true;
}

bool TIssueProgress::StartAfresh(const std::optional<TRunRecord>& earlier, std::int32_t issueNumber,
                                 const std::string& issueDate, bool checkOn) {
  // Whatever issue it belonged to, a line the earlier run left half-written is its own to clear.
  if (earlier && earlier->Pending) SettlePending(*earlier->Pending);
  // With the change check off every run harvests the whole issue again, as asked.
  if (checkOn) written_ = TWrittenBooks::FromMasterTail(masterPath_, issueDate);
  record_.emplace();
  record_->IssueNumber = issueNumber;
  record_->IssueDate = issueDate;
  NoteTicks();
  return WriteFirst();
}

// Before anything is appended, the run must know its record can be kept: a run without one would
// be appended again in full by the next run.
bool TIssueProgress::WriteFirst() {
  // What the master file holds now (the host's own lines, a line a killed run appended and never
  // synced, which this record may count) goes to the disk before the record does. Synced here,
  // while no appender holds the file: Windows gives no second handle write access to a file an
  // appender holds.
  SyncFileUnlessSynced(masterPath_);
  keeping_ = journal_.Start(*record_);
  if (!keeping_) problem_ = Fill(kLogRecordNotKept, {ShownPath(recordPath_)});
  return keeping_;
}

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

bool TIssueProgress::EntryDue() { return ++entry_ >= nextEntry_; }

bool TIssueProgress::Appending(std::string_view line) {
  if (written_.TakeOne(line)) {
    // Already in the master file: the entry is done, and the record says so before the next.
    if (keeping_) {
      record_->Categories[category_].NextEntry = entry_ + 1;
      record_->Pending.reset();
      if (!Write()) throw std::runtime_error(Fill(kLogRecordNotKept, {ShownPath(recordPath_)}));
    }
    return false;
  }
  if (!keeping_) return true;
  record_->Categories[category_].NextEntry = entry_;
  record_->Pending = TPendingBook{category_, entry_, RegularFileSize(masterPath_).value_or(0), std::string(line)};
  // The line is not appended unnamed: the record left is the last one written, which the file
  // still agrees with.
  if (!Write()) throw std::runtime_error(Fill(kLogRecordNotKept, {ShownPath(recordPath_)}));
  return true;
}

void TIssueProgress::EndCategory(bool scannedToItsEnd) {
  if (!record_) return;
  TCategoryProgress& c = record_->Categories[category_];
  // The scan came back normally, so the line it was appending got there.
  if (record_->Pending && record_->Pending->Category == category_) {
    c.NextEntry = record_->Pending->Entry + 1;
    record_->Pending.reset();
  }
  if (scannedToItsEnd) c.Done = true;
  // Recorded with the next book's entry or the run's end, not by a write of its own: a kill
  // before then leaves the record naming this category's last book, found written, so the next
  // run fetches the list page again, passes every entry already counted and closes the category
  // with nothing appended.
}

void TIssueProgress::CloseCategory(int index) {
  if (record_) record_->Categories[index].Done = true;
}

bool TIssueProgress::EndRun(bool uninterrupted) {
  if (!record_) return false;
  bool complete = uninterrupted;
  for (int i = 0; i < kCategoryCount; ++i) complete = complete && (!turnThisRun_[i] || record_->Categories[i].Done);
  record_->Complete = complete;
  if (keeping_ && !Write()) NoteUnwritable();
  journal_.Close();
  return complete && keeping_;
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
  form_.Report.WriteLog(Fill(kLogRecordUnwritable, {ShownPath(recordPath_)}), true);
}

}  // namespace sorvik
