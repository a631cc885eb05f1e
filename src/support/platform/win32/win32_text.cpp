// Conversions between code page 932 and UTF-16 at the Windows calls.
#include "support/platform/win32/win32_text.h"

#include <cerrno>
#include <vector>

#include "support/files/windows_path.h"
#include "support/text/cp932.h"

namespace sorvik::win32 {

std::wstring Widen(std::string_view cp932) {
  std::wstring out;
  if (cp932.empty()) return out;
  const int whole = static_cast<int>(cp932.size());
  int n = MultiByteToWideChar(kCodePage932, MB_ERR_INVALID_CHARS, cp932.data(), whole, nullptr, 0);
  if (n > 0) {
    out.resize(static_cast<std::size_t>(n));
    MultiByteToWideChar(kCodePage932, MB_ERR_INVALID_CHARS, cp932.data(), whole, out.data(), n);
    return out;
  }
  // Some byte is invalid: convert character by character, by our own lead-byte table, so that
  // each invalid byte becomes one U+FFFD and the bytes after it are read as they are.
  out.reserve(cp932.size());
  std::size_t i = 0;
  while (i < cp932.size()) {
    const std::size_t len = CharLengthAt(cp932, i);
    wchar_t w[2];
    int got = MultiByteToWideChar(kCodePage932, MB_ERR_INVALID_CHARS, cp932.data() + i, static_cast<int>(len), w, 2);
    if (got > 0) {
      out.append(w, static_cast<std::size_t>(got));
      i += len;
    } else {
      out.push_back(L'\xFFFD');
      i += 1;
    }
  }
  return out;
}

namespace {

std::string NarrowWith(std::wstring_view text, BOOL* usedDefault) {
  std::string out;
  if (text.empty()) return out;
  const int whole = static_cast<int>(text.size());
  int n = WideCharToMultiByte(kCodePage932, WC_NO_BEST_FIT_CHARS, text.data(), whole, nullptr, 0, "?", usedDefault);
  if (n <= 0) return out;
  out.resize(static_cast<std::size_t>(n));
  WideCharToMultiByte(kCodePage932, WC_NO_BEST_FIT_CHARS, text.data(), whole, out.data(), n, "?", usedDefault);
  return out;
}

}  // namespace

std::optional<std::string> NarrowExactly(std::wstring_view text) {
  BOOL usedDefault = FALSE;
  std::string out = NarrowWith(text, &usedDefault);
  if (usedDefault) return std::nullopt;
  return out;
}

std::string Narrow(std::wstring_view text) {
  BOOL usedDefault = FALSE;
  return NarrowWith(text, &usedDefault);
}

std::string NarrowPath(const std::wstring& path) {
  if (std::optional<std::string> exact = NarrowExactly(path)) return *exact;
  DWORD n = GetShortPathNameW(path.c_str(), nullptr, 0);
  if (n > 0) {
    std::wstring shortPath(n, L'\0');
    n = GetShortPathNameW(path.c_str(), shortPath.data(), n);
    shortPath.resize(n);
    if (std::optional<std::string> exact = NarrowExactly(shortPath)) return *exact;
  }
  return Narrow(path);
}

namespace {

std::wstring FullPathOf(std::wstring_view path) {
  const std::wstring wide(path);
  DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0) return wide;
  std::wstring full(n, L'\0');
  n = GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
  full.resize(n);
  return full;
}

// Windows' errors as the errno numbers the program knows. Read from the left by ErrnoOf; read from
// the right, the first row of a number gives the error that stands for it.
struct TErrorRow {
  DWORD Error;
  int Errno;
};
constexpr TErrorRow kErrorRows[] = {
    {ERROR_ACCESS_DENIED, EACCES},
    {ERROR_INVALID_ACCESS, EACCES},
    {ERROR_SHARING_VIOLATION, EBUSY},
    {ERROR_LOCK_VIOLATION, EBUSY},
    // The path rather than the file: a number alone may stand for a missing folder as well.
    {ERROR_PATH_NOT_FOUND, ENOENT},
    {ERROR_FILE_NOT_FOUND, ENOENT},
    {ERROR_BAD_NETPATH, ENOENT},
    {ERROR_INVALID_DRIVE, ENOENT},
    {ERROR_DIRECTORY, ENOTDIR},
    {ERROR_INVALID_NAME, ENOTDIR},
    {ERROR_BAD_PATHNAME, ENOTDIR},
    {ERROR_FILE_EXISTS, EEXIST},
    {ERROR_ALREADY_EXISTS, EEXIST},
    {ERROR_DISK_FULL, ENOSPC},
    {ERROR_HANDLE_DISK_FULL, ENOSPC},
    {ERROR_WRITE_PROTECT, EROFS},
    {ERROR_TOO_MANY_OPEN_FILES, EMFILE},
    {ERROR_NOT_ENOUGH_MEMORY, ENOMEM},
    {ERROR_OUTOFMEMORY, ENOMEM},
    {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG},
};

}  // namespace

std::wstring FullPath(std::string_view cp932) { return FullPathOf(Widen(cp932)); }

std::wstring FileCallPath(std::string_view cp932) { return WindowsFileCallPath(Widen(cp932), FullPathOf); }

int ErrnoOf(DWORD error) {
  if (error == ERROR_SUCCESS) return 0;
  for (const TErrorRow& row : kErrorRows) {
    if (row.Error == error) return row.Errno;
  }
  return EIO;
}

DWORD ErrorOfErrno(int error) {
  for (const TErrorRow& row : kErrorRows) {
    if (row.Errno == error) return row.Error;
  }
  return 0;
}

EFileError FileError(DWORD error, TFileAction action, const std::string& path) {
  return EFileError(ErrnoOf(error), action, path, error);
}

}  // namespace sorvik::win32
