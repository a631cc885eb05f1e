// Appending to the book master file on Windows: create or append, end-of-file cut, writers kept out.
#include "support/book_master_file.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>

#include "support/platform/win32/wide.h"

namespace sorvik {
namespace {

constexpr char kEndOfFile = '\x1A';
constexpr LONGLONG kEndOfFileWindow = 128;

[[noreturn]] void Fail(DWORD err, const std::string& what, const std::string& path) {
  throw std::system_error(static_cast<int>(err), std::system_category(), what + " " + path);
}

// The handle lives in a C runtime descriptor, the member the class keeps on both platforms.
HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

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
  if (!file.valid()) Fail(GetLastError(), "Cannot open the book master file", path_);
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.get(), &size)) Fail(GetLastError(), "Cannot examine the book master file", path_);
  OVERLAPPED at{};
  at.Offset = size.LowPart;
  at.OffsetHigh = static_cast<DWORD>(size.HighPart);
  const ULONGLONG rest = ~0ULL - static_cast<ULONGLONG>(size.QuadPart);
  if (!LockFileEx(file.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, static_cast<DWORD>(rest),
                  static_cast<DWORD>(rest >> 32), &at)) {
    Fail(GetLastError(), "Another program is writing the book master file", path_);
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file.get()), _O_BINARY);
  if (fd < 0) Fail(ERROR_TOO_MANY_OPEN_FILES, "Cannot open the book master file", path_);
  file.release();
  fd_ = fd;
  try {
    CutAtEndOfFileMark();
  } catch (...) {
    _close(fd_);
    fd_ = -1;
    throw;
  }
}

// Files kept by older tools may end with a 0x1A end-of-file byte (and padding after it); a line
// appended behind it would be invisible to readers that stop there.
void TBookMasterFile::CutAtEndOfFileMark() {
  HANDLE file = HandleOf(fd_);
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file, &size)) Fail(GetLastError(), "Cannot examine the book master file", path_);
  if (size.QuadPart <= 0) return;
  const LONGLONG start = size.QuadPart - std::min(size.QuadPart, kEndOfFileWindow);
  char tail[kEndOfFileWindow];
  DWORD got = 0;
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(start);
  at.OffsetHigh = static_cast<DWORD>(start >> 32);
  if (!ReadFile(file, tail, static_cast<DWORD>(size.QuadPart - start), &got, &at)) {
    Fail(GetLastError(), "Cannot read the book master file", path_);
  }
  const char* mark = std::find(tail, tail + got, kEndOfFile);
  if (mark == tail + got) return;
  LARGE_INTEGER cut{};
  cut.QuadPart = start + (mark - tail);
  if (!SetFilePointerEx(file, cut, nullptr, FILE_BEGIN) || !SetEndOfFile(file)) {
    Fail(GetLastError(), "Cannot cut the book master file", path_);
  }
}

// Every write is placed at the end of the file by the system (the offset 0xFFFFFFFF:0xFFFFFFFF
// is FILE_APPEND_DATA's "at the end"), in one piece, so another appender never lands inside it.
void TBookMasterFile::WriteLine(std::string_view line) {
  std::string whole;
  whole.reserve(line.size() + 2);
  whole.append(line);
  whole.append("\r\n");
  HANDLE file = HandleOf(fd_);
  std::size_t done = 0;
  while (done < whole.size()) {
    OVERLAPPED atEnd{};
    atEnd.Offset = 0xFFFFFFFF;
    atEnd.OffsetHigh = 0xFFFFFFFF;
    DWORD n = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(whole.size() - done, 1u << 30));
    if (!WriteFile(file, whole.data() + done, chunk, &n, &atEnd)) {
      Fail(GetLastError(), "Cannot write the book master file", path_);
    }
    if (n == 0) Fail(ERROR_WRITE_FAULT, "Cannot write the book master file", path_);
    done += n;
  }
}

void TBookMasterFile::Close() {
  if (fd_ < 0) return;
  int fd = fd_;
  fd_ = -1;
  // Closing releases the lock and the sharing mode.
  if (_close(fd) != 0) Fail(ERROR_WRITE_FAULT, "Cannot close the book master file", path_);
}

}  // namespace sorvik
