// Whole-file replacement with flushes, exact range reads, and the cut of an appender's own tail, on Windows.
#include "support/durable_file.h"

#include <algorithm>

#include "support/platform/win32/wide.h"

namespace sorvik {
namespace {

// Readers let every other program go on writing, renaming or removing the file meanwhile.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

win32::Handle OpenForReading(const std::string& path) {
  win32::Handle file(CreateFileW(win32::Widen(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
  // A folder cannot be opened this way; a device or a pipe is not a regular file.
  if (file.valid() && GetFileType(file.get()) != FILE_TYPE_DISK) file.reset();
  return file;
}

// Reads at `offset` into `buffer`; the count read, 0 at the end of the file, -1 on a failure.
long long ReadAt(HANDLE file, char* buffer, std::size_t n, std::uint64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(n, 1u << 30));
  if (!ReadFile(file, buffer, ask, &got, &at)) return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
  return got;
}

bool WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

}  // namespace

std::optional<std::uint64_t> RegularFileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(win32::Widen(path).c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return std::nullopt;
  return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::optional<std::string> ReadFileRange(const std::string& path, std::uint64_t offset, std::size_t length) {
  win32::Handle file = OpenForReading(path);
  if (!file.valid()) return std::nullopt;
  std::string bytes(length, '\0');
  std::size_t got = 0;
  while (got < length) {
    const long long n = ReadAt(file.get(), bytes.data() + got, length - got, offset + got);
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return bytes;
}

std::optional<std::string> ReadFileBytes(const std::string& path) {
  win32::Handle file = OpenForReading(path);
  if (!file.valid()) return std::nullopt;
  std::string bytes;
  char block[16 * 1024];
  for (;;) {
    const long long n = ReadAt(file.get(), block, sizeof block, bytes.size());
    if (n < 0) return std::nullopt;
    if (n == 0) return bytes;
    bytes.append(block, static_cast<std::size_t>(n));
  }
}

// The move is asked to reach the disk before it returns (MOVEFILE_WRITE_THROUGH): Windows has no
// folder to flush, as Linux needs for its rename.
bool ReplaceFileWhole(const std::string& path, std::string_view bytes) {
  const std::wstring target = win32::Widen(path);
  const std::wstring partial = target + L".part";
  win32::Handle file(
      CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return false;
  bool ok = WriteAll(file.get(), bytes) && FlushFileBuffers(file.get());
  ok = CloseHandle(file.release()) && ok;
  if (!ok || !MoveFileExW(partial.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileW(partial.c_str());
    return false;
  }
  return true;
}

// Windows flushes a file only through a handle that may write it.
bool SyncFile(const std::string& path) {
  win32::Handle file(CreateFileW(win32::Widen(path).c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
  return file.valid() && FlushFileBuffers(file.get());
}

// The appender's own hold on the file (support/platform/win32/book_master_file.cpp): others may
// only read while it is open, and the range past the end is locked. Taking the same here makes
// the cut fail, never wait, while an appender is at work, and keeps one from starting meanwhile.
bool CutFileBack(const std::string& path, std::uint64_t size) {
  win32::Handle file(CreateFileW(win32::Widen(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid() || GetFileType(file.get()) != FILE_TYPE_DISK) return false;
  LARGE_INTEGER now{};
  if (!GetFileSizeEx(file.get(), &now)) return false;
  OVERLAPPED at{};
  at.Offset = now.LowPart;
  at.OffsetHigh = static_cast<DWORD>(now.HighPart);
  const ULONGLONG rest = ~0ULL - static_cast<ULONGLONG>(now.QuadPart);
  if (!LockFileEx(file.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, static_cast<DWORD>(rest),
                  static_cast<DWORD>(rest >> 32), &at)) {
    return false;
  }
  if (static_cast<std::uint64_t>(now.QuadPart) <= size) return true;
  LARGE_INTEGER cut{};
  cut.QuadPart = static_cast<LONGLONG>(size);
  return SetFilePointerEx(file.get(), cut, nullptr, FILE_BEGIN) && SetEndOfFile(file.get()) &&
         FlushFileBuffers(file.get());
}

bool RemoveFile(const std::string& path) {
  if (DeleteFileW(win32::Widen(path).c_str())) return true;
  const DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

}  // namespace sorvik
