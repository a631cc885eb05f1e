// The run record on the disk as a journal: a snapshot replaced whole, then one synced append per step.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "harvest/record/run_record.h"
#include "support/files/file_primitives.h"

namespace sorvik {

// Keeps the file at `path` in step with a TRunRecord for one run. Start replaces the file whole
// (ReplaceFileWhole: a new file under a name nobody can plant, synced, renamed into place, the
// folder synced) with the record's snapshot, which also drops whatever an earlier run left after
// its last whole entry; every Add after it is one append and one data sync of an entry naming
// what changed, with no file made, renamed or removed. The file is opened to append only after
// the replacement put it there, never created by the open and never through a link, and stays
// open to the run's end (Close). A file that grew past kCompactAt is replaced whole again
// instead, so a later run never reads more than a few entries' worth.
class TRecordJournal {
 public:
  explicit TRecordJournal(std::string path) : path_(std::move(path)) {}

  // False when the snapshot could not be put in place or the file not opened to append.
  bool Start(const TRunRecord& record);
  // True once the entry (or, after a failed append or past kCompactAt, a new snapshot) is on the
  // disk. A failed append may leave part of an entry at the end: the next Add replaces the file
  // whole rather than append after it, and a reader meanwhile takes the state before it.
  bool Add(const TRunRecord& record);
  void Close();

  static constexpr std::uint64_t kCompactAt = 4u << 20;

 private:
  std::string path_;
  std::optional<TFileHandle> file_;
  TRunRecord onDisk_;
  std::uint64_t lastCheck_ = 0;
  std::uint64_t size_ = 0;
};

}  // namespace sorvik
