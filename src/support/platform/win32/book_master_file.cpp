// Appending to the book master file on Windows: create or append, end-of-file cut, whole lines only, writers kept out.
#include "support/book_master_file.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>

#include "support/file_error.h"
#include "support/master_file_end.h"
#include "support/platform/win32/wide.h"

namespace sorvik {
namespace {

[[noreturn]] void Fail(DWORD error, TFileAction action, const std::string& path) {
  throw EFileError(win32::ErrnoOf(error), action, path);
}

// The handle lives in a C runtime descriptor, the member the class keeps on both platforms.
HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

LONGLONG SizeOf(HANDLE file, const std::string& path) {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file, &size)) Fail(GetLastError(), TFileAction::Read, path);
  return size.QuadPart;
}

// Reads up to `n` bytes at `offset`; fewer only at the end of the file.
std::size_t ReadAt(HANDLE file, char* buffer, std::size_t n, LONGLONG offset, const std::string& path) {
  std::size_t got = 0;
  while (got < n) {
    OVERLAPPED at{};
    const LONGLONG from = offset + static_cast<LONGLONG>(got);
    at.Offset = static_cast<DWORD>(from);
    at.OffsetHigh = static_cast<DWORD>(from >> 32);
    DWORD r = 0;
    if (!ReadFile(file, buffer + got, static_cast<DWORD>(n - got), &r, &at)) {
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      Fail(GetLastError(), TFileAction::Read, path);
    }
    if (r == 0) break;
    got += r;
  }
  return got;
}

bool Refused(DWORD error) { return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION; }

}  // namespace

TBookMasterFile::~TBookMasterFile() {
  if (fd_ >= 0) _close(fd_);
}

// Other writers are kept out twice over while the file is open. The sharing mode lets others
// open it for reading only: a program that has it open for writing makes our open fail, and
// none can open it for writing after us. On top of that the range past the file's end is locked,
// asked for without waiting, so that a program that locks the file makes ours a failed open
// rather than freezing the window whose thread this runs on. Windows locks are binding for
// reads as well, so the lock covers only what lies beyond the existing bytes: every line already
// in the file stays readable.
void TBookMasterFile::Open() {
  win32::Handle file(CreateFileW(win32::Widen(path_).c_str(), GENERIC_READ | FILE_WRITE_DATA | FILE_APPEND_DATA,
                                 FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) {
    const DWORD error = GetLastError();
    Fail(error, Refused(error) ? TFileAction::HeldByAnother : TFileAction::Open, path_);
  }
  const LONGLONG size = SizeOf(file.get(), path_);
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(size);
  at.OffsetHigh = static_cast<DWORD>(size >> 32);
  const ULONGLONG rest = ~0ULL - static_cast<ULONGLONG>(size);
  if (!LockFileEx(file.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, static_cast<DWORD>(rest),
                  static_cast<DWORD>(rest >> 32), &at)) {
    const DWORD error = GetLastError();
    Fail(error, Refused(error) ? TFileAction::HeldByAnother : TFileAction::Open, path_);
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file.get()), _O_BINARY);
  if (fd < 0) Fail(ERROR_TOO_MANY_OPEN_FILES, TFileAction::Open, path_);
  file.release();
  fd_ = fd;
  try {
    CutAtEndOfFileMark();
    SettleLineStart();
  } catch (...) {
    _close(fd_);
    fd_ = -1;
    throw;
  }
}

// The decisions are the file end's (master_file_end.h); here only the reading and the cut.
void TBookMasterFile::CutAtEndOfFileMark() {
  HANDLE file = HandleOf(fd_);
  const LONGLONG size = SizeOf(file, path_);
  if (size <= 0) return;
  const LONGLONG start = size - std::min<LONGLONG>(size, kEndOfFileWindow);
  char tail[kEndOfFileWindow];
  const std::size_t got = ReadAt(file, tail, static_cast<std::size_t>(size - start), start, path_);
  const std::size_t kept = BytesBeforeEndOfFileMark({tail, got});
  if (kept == got) return;
  LARGE_INTEGER cut{};
  cut.QuadPart = start + static_cast<LONGLONG>(kept);
  if (!SetFilePointerEx(file, cut, nullptr, FILE_BEGIN) || !SetEndOfFile(file)) {
    Fail(GetLastError(), TFileAction::Truncate, path_);
  }
}

void TBookMasterFile::SettleLineStart() {
  lineStart_.clear();
  HANDLE file = HandleOf(fd_);
  const LONGLONG size = SizeOf(file, path_);
  if (size <= 0) return;
  char last[2];
  const LONGLONG from = size - std::min<LONGLONG>(size, 2);
  const std::size_t got = ReadAt(file, last, static_cast<std::size_t>(size - from), from, path_);
  lineStart_ = LineStartAfter({last, got});
}

// Every write is placed at the end of the file by the system (the offset 0xFFFFFFFF:0xFFFFFFFF
// is FILE_APPEND_DATA's "at the end"), in one piece, so another appender never lands inside it.
void TBookMasterFile::WriteLine(std::string_view line) {
  const std::string whole = MasterFileLine(lineStart_, line);
  HANDLE file = HandleOf(fd_);
  const LONGLONG lineBegins = SizeOf(file, path_);
  // A short write (a full disk) is continued, not started again, so no byte is doubled; the
  // sharing mode and the lock keep other writers from appending in between.
  std::size_t done = 0;
  while (done < whole.size()) {
    OVERLAPPED atEnd{};
    atEnd.Offset = 0xFFFFFFFF;
    atEnd.OffsetHigh = 0xFFFFFFFF;
    DWORD n = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(whole.size() - done, 1u << 30));
    const BOOL wrote = WriteFile(file, whole.data() + done, chunk, &n, &atEnd);
    if (!wrote || n == 0) {
      const DWORD error = wrote ? ERROR_WRITE_FAULT : GetLastError();
      // A line is there whole or not at all: the next run's first line must not be glued to a
      // part of this one. Should even the cut fail, the next Open starts its line anew.
      if (done > 0) {
        LARGE_INTEGER cut{};
        cut.QuadPart = lineBegins;
        if (SetFilePointerEx(file, cut, nullptr, FILE_BEGIN)) SetEndOfFile(file);
      }
      Fail(error, TFileAction::Write, path_);
    }
    done += n;
  }
  lineStart_.clear();
}

void TBookMasterFile::Close() {
  if (fd_ < 0) return;
  int fd = fd_;
  fd_ = -1;
  // The line goes to the disk before the file is let go. The record of an issue's progress, written
  // before the next book's line, counts this one done, and while we hold the file our sharing mode
  // refuses the handle another part of the program would need to flush it.
  const bool flushed = FlushFileBuffers(HandleOf(fd)) != 0;
  const DWORD flushError = flushed ? 0 : GetLastError();
  // Closing releases the lock and the sharing mode.
  if (_close(fd) != 0) throw EFileError(errno, TFileAction::Close, path_);
  if (!flushed) throw EFileError(win32::ErrnoOf(flushError), TFileAction::Write, path_);
}

}  // namespace sorvik
