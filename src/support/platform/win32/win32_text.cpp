// Conversions between code page 932 and UTF-16 at the Windows calls.
#include "support/platform/win32_text.h"

#include <cerrno>
#include <vector>

#include "support/cp932.h"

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

std::wstring FullPath(std::string_view cp932) {
  const std::wstring wide = Widen(cp932);
  DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0) return wide;
  std::wstring full(n, L'\0');
  n = GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
  full.resize(n);
  return full;
}

int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_SUCCESS:
      return 0;
    case ERROR_ACCESS_DENIED:
    case ERROR_INVALID_ACCESS:
      return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EBUSY;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
    case ERROR_INVALID_DRIVE:
      return ENOENT;
    case ERROR_DIRECTORY:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
      return ENOTDIR;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    default:
      return EIO;
  }
}

}  // namespace sorvik::win32
