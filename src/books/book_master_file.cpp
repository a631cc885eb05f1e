// Appending to the book master file: create or append, end-of-file cut, whole lines only, writers kept out.
#include "books/book_master_file.h"

#include <algorithm>
#include <cerrno>

#include "books/master_file_end.h"
#include "support/files/durable_file.h"
#include "support/files/file_error.h"
#include "support/files/file_io.h"

namespace sorvik {

// The lock is asked for without waiting: a file held by another writer fails like a file that
// cannot be opened, rather than freezing the window, whose thread this runs on, for as long as
// the other holds it.
void TBookMasterFile::Open() {
  TFileHandle file(path_, TOpenMode::Append);
  if (!file.TryLockExclusive()) throw EFileError(EBUSY, TFileAction::HeldByAnother, path_);
  CutAtEndOfFileMark(file);
  lineStart_ = LineStartOf(file);
  file_ = std::move(file);
}

// The decisions are the file end's (master_file_end.h); here only the reading and the cut.
void TBookMasterFile::CutAtEndOfFileMark(TFileHandle& file) {
  const std::uint64_t size = file.Size();
  if (size == 0) return;
  const std::uint64_t start = size - std::min<std::uint64_t>(size, kEndOfFileWindow);
  char tail[kEndOfFileWindow];
  const std::size_t got = ReadAtExactly(file, tail, static_cast<std::size_t>(size - start), start);
  const std::size_t kept = BytesBeforeEndOfFileMark({tail, got});
  if (kept != got) file.Truncate(start + kept);
}

std::string TBookMasterFile::LineStartOf(const TFileHandle& file) {
  const std::uint64_t size = file.Size();
  if (size == 0) return "";
  char last[2];
  const std::uint64_t from = size - std::min<std::uint64_t>(size, 2);
  const std::size_t got = ReadAtExactly(file, last, static_cast<std::size_t>(size - from), from);
  return LineStartAfter({last, got});
}

void TBookMasterFile::WriteLine(std::string_view line) {
  const std::string whole = MasterFileLine(lineStart_, line);
  const std::uint64_t lineBegins = file_.Size();
  std::size_t done = 0;
  try {
    // The lock keeps other writers from appending between the pieces of a short write.
    WriteAll(file_, whole, &done);
  } catch (const EFileError&) {
    // A line is there whole or not at all: the next run's first line must not be glued to a part
    // of this one. Should even the cut fail, the next Open starts its line anew.
    if (done > 0) {
      try {
        file_.Truncate(lineBegins);
      } catch (const EFileError&) {
      }
    }
    throw;
  }
  lineStart_.clear();
}

// Closing releases the lock (and on Windows the sharing mode, which refuses the handle another
// part of the program would need to sync the file while it is held).
void TBookMasterFile::Close() {
  if (!file_.IsOpen()) return;
  TFileHandle file = std::move(file_);
  // The size is taken before the sync, so that every byte it counts is one the sync covers.
  const std::uint64_t size = file.Size();
  file.Sync();
  // What the run's record needs on the disk before it counts this line is there now.
  NoteSyncedSize(path_, size);
  file.Close();
}

void TBookMasterFile::AppendLine(const std::string& path, std::string_view line,
                                 const std::function<void()>& whileOpen) {
  TBookMasterFile file(path);
  file.Open();
  try {
    if (whileOpen) whileOpen();
    file.WriteLine(line);
  } catch (...) {
    try {
      file.Close();
    } catch (...) {
    }
    throw;
  }
  file.Close();
}

}  // namespace sorvik
