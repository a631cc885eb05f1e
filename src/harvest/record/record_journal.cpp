// The run record's journal: the snapshot through the safe replacement, the entries by append and data sync.
#include "harvest/record/record_journal.h"

#include "support/files/durable_file.h"
#include "support/files/file_error.h"
#include "support/files/file_io.h"

namespace sorvik {

bool TRecordJournal::Start(const TRunRecord& record) {
  Close();
  const std::string snapshot = FormatRunRecord(record);
  if (!ReplaceFileWhole(path_, snapshot)) return false;
  try {
    file_.emplace(path_, TOpenMode::Journal);
    if (!file_->IsRegular()) {
      file_.reset();
      return false;
    }
  } catch (const EFileError&) {
    file_.reset();
    return false;
  }
  onDisk_ = record;
  lastCheck_ = EndingCheck(snapshot);
  size_ = snapshot.size();
  return true;
}

bool TRecordJournal::Add(const TRunRecord& record) {
  const std::string entry = FormatRunRecordEntry(onDisk_, record, lastCheck_);
  if (!file_ || size_ + entry.size() > kCompactAt) return Start(record);
  try {
    WriteAll(*file_, entry);
    file_->DataSync();
  } catch (const EFileError&) {
    // Whatever went out of this entry stays unread: no entry is ever appended after it.
    file_.reset();
    return false;
  }
  onDisk_ = record;
  lastCheck_ = EndingCheck(entry);
  size_ += entry.size();
  return true;
}

void TRecordJournal::Close() {
  if (!file_) return;
  try {
    file_->Close();
  } catch (const EFileError&) {
  }
  file_.reset();
}

}  // namespace sorvik
