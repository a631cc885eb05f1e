// Whole-file replacement written through to the disk, exact range reads, and the cut of an appender's tail, on Windows.
#include "support/durable_file.h"

#include "support/platform/win32/wide.h"

namespace sorvik {
namespace {

// Opens an existing regular file (not a folder) for reading, letting others read, write and
// delete it meanwhile, as a POSIX descriptor would.
HANDLE OpenForReading(const std::string& path) {
  HANDLE file =
      CreateFileW(win32::Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE && GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    return INVALID_HANDLE_VALUE;
  }
  return file;
}

bool ReadAt(HANDLE file, std::uint64_t offset, char* into, DWORD length, DWORD& got) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  if (ReadFile(file, into, length, &got, &at)) return true;
  got = 0;
  return GetLastError() == ERROR_HANDLE_EOF;
}

bool WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD piece = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), piece, &written, nullptr) || written == 0) return false;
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
  win32::Handle file(OpenForReading(path));
  if (!file.valid()) return std::nullopt;
  std::string bytes(length, '\0');
  std::size_t got = 0;
  while (got < length) {
    const std::size_t want = length - got;
    DWORD n = 0;
    if (!ReadAt(file.get(), offset + got, bytes.data() + got, want > (1u << 30) ? (1u << 30) : static_cast<DWORD>(want),
                n))
      return std::nullopt;
    if (n == 0) break;
    got += n;
  }
  bytes.resize(got);
  return bytes;
}

std::optional<std::string> ReadFileBytes(const std::string& path) {
  win32::Handle file(OpenForReading(path));
  if (!file.valid()) return std::nullopt;
  std::string bytes;
  char block[16 * 1024];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(file.get(), block, sizeof block, &n, nullptr)) return std::nullopt;
    if (n == 0) return bytes;
    bytes.append(block, n);
  }
}

// MOVEFILE_WRITE_THROUGH returns only when the rename is on the disk: Windows has no folder to
// sync, and this stands in for it.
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
  if (!MoveFileExW(partial.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileW(partial.c_str());
    return false;
  }
  return true;
}

// FlushFileBuffers needs a handle with write access; nothing is written through it.
bool SyncFile(const std::string& path) {
  win32::Handle file(CreateFileW(win32::Widen(path).c_str(), GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
  return file.valid() && FlushFileBuffers(file.get());
}

// The book master file's appenders open it sharing reads only, so while one of them holds it
// this open for writing fails, as the POSIX form's lock does; and none can start while we cut.
bool CutFileBack(const std::string& path, std::uint64_t size) {
  win32::Handle file(CreateFileW(win32::Widen(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid() || GetFileType(file.get()) != FILE_TYPE_DISK) return false;
  LARGE_INTEGER now{};
  if (!GetFileSizeEx(file.get(), &now)) return false;
  if (static_cast<std::uint64_t>(now.QuadPart) <= size) return true;
  LARGE_INTEGER at{};
  at.QuadPart = static_cast<LONGLONG>(size);
  return SetFilePointerEx(file.get(), at, nullptr, FILE_BEGIN) && SetEndOfFile(file.get()) &&
         FlushFileBuffers(file.get());
}

bool RemoveFile(const std::string& path) {
  if (DeleteFileW(win32::Widen(path).c_str())) return true;
  const DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

}  // namespace sorvik
