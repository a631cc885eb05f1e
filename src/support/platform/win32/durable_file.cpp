// Whole-file replacement with flushes, exact range reads, and the cut of an appender's own tail, on Windows.
#include "support/durable_file.h"

#include <algorithm>

#include "support/platform/win32/wide.h"

namespace sorvik {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

win32::Handle OpenForReading(const std::string& path) {
  return win32::Handle(CreateFileW(win32::Widen(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
}

bool IsRegularFile(HANDLE file) { return GetFileType(file) == FILE_TYPE_DISK; }

bool WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

}  // namespace

std::optional<std::uint64_t> RegularFileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(win32::Widen(path).c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return std::nullopt;
  }
  return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::optional<std::string> ReadFileRange(const std::string& path, std::uint64_t offset, std::size_t length) {
  const win32::Handle file = OpenForReading(path);
  if (!file.valid() || !IsRegularFile(file.get())) return std::nullopt;
  std::string bytes(length, '\0');
  std::size_t got = 0;
  while (got < length) {
    OVERLAPPED at{};
    const std::uint64_t from = offset + got;
    at.Offset = static_cast<DWORD>(from);
    at.OffsetHigh = static_cast<DWORD>(from >> 32);
    DWORD n = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(length - got, 1u << 20));
    if (!ReadFile(file.get(), bytes.data() + got, chunk, &n, &at)) {
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      return std::nullopt;
    }
    if (n == 0) break;
    got += n;
  }
  bytes.resize(got);
  return bytes;
}

std::optional<std::string> ReadFileBytes(const std::string& path) {
  const win32::Handle file = OpenForReading(path);
  if (!file.valid() || !IsRegularFile(file.get())) return std::nullopt;
  std::string bytes;
  char block[16 * 1024];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(file.get(), block, sizeof block, &n, nullptr)) return std::nullopt;
    if (n == 0) return bytes;
    bytes.append(block, n);
  }
}

// The move asks the system to finish writing before it returns (MOVEFILE_WRITE_THROUGH), which
// also covers the folder's entry: Windows has no separate sync of a folder.
bool ReplaceFileWhole(const std::string& path, std::string_view bytes) {
  const std::wstring target = win32::Widen(path);
  const std::wstring partial = target + L".part";
  {
    win32::Handle file(
        CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return false;
    if (!WriteAll(file.get(), bytes) || !FlushFileBuffers(file.get())) {
      file.reset();
      DeleteFileW(partial.c_str());
      return false;
    }
  }
  if (MoveFileExW(partial.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
  DeleteFileW(partial.c_str());
  return false;
}

// Flushing needs a handle that may write; sharing everything leaves the file's own writer be.
bool SyncFile(const std::string& path) {
  const win32::Handle file(CreateFileW(win32::Widen(path).c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
  return file.valid() && FlushFileBuffers(file.get());
}

// The book master file's appender lets others open it for reading only, so opening it for
// writing here fails exactly while an appender has it: that is the exclusive hold.
bool CutFileBack(const std::string& path, std::uint64_t size) {
  const win32::Handle file(CreateFileW(win32::Widen(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid() || !IsRegularFile(file.get())) return false;
  LARGE_INTEGER now{};
  if (!GetFileSizeEx(file.get(), &now)) return false;
  if (static_cast<std::uint64_t>(now.QuadPart) <= size) return true;
  LARGE_INTEGER to{};
  to.QuadPart = static_cast<LONGLONG>(size);
  return SetFilePointerEx(file.get(), to, nullptr, FILE_BEGIN) && SetEndOfFile(file.get()) &&
         FlushFileBuffers(file.get());
}

bool RemoveFile(const std::string& path) {
  if (DeleteFileW(win32::Widen(path).c_str())) return true;
  const DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

}  // namespace sorvik
