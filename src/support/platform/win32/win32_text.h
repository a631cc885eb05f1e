// Code page 932 strings to UTF-16 and back at the Windows calls, the one mapping of Windows errors, a handle owner.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "support/files/file_error.h"
#include "support/platform/win32/windows_api.h"

namespace sorvik::win32 {

// Code page 932 is stated at every conversion: the system's own ("ANSI") code page may be any.
inline constexpr UINT kCodePage932 = 932;

// The UTF-16 form of code page 932 bytes; an invalid byte becomes U+FFFD.
std::wstring Widen(std::string_view cp932);

// The code page 932 form of a UTF-16 text, or nothing when a character has no place in the code
// page (no best-fit look-alikes: "é" is not "e").
std::optional<std::string> NarrowExactly(std::wstring_view text);

// As NarrowExactly, with "?" for what the code page lacks.
std::string Narrow(std::wstring_view text);

// A path the system gave, as code page 932 bytes that name the same file: when a character of it
// has no place in the code page, the short (8.3) form of the path is taken, whose names are plain
// ASCII. Falls back to Narrow when the volume keeps no short names.
std::string NarrowPath(const std::wstring& path);

// The full path of a code page 932 path, relative ones taken against the current folder.
std::wstring FullPath(std::string_view cp932);

// A code page 932 path in the form every file call takes it: a long one in the extended form
// (support/files/windows_path.h), so that a data folder deeper than MAX_PATH works.
std::wstring FileCallPath(std::string_view cp932);

// The errno-style number for a Windows error, as EFileError and every unit that reports the
// system's reason take it (ERROR_DISK_FULL is ENOSPC); an error without a close counterpart is EIO.
// The one place where Windows' errors become the numbers the rest of the program knows.
int ErrnoOf(DWORD error);

// ErrnoOf the calling thread's last Windows error.
inline int LastErrno() { return ErrnoOf(GetLastError()); }

// The Windows error that ErrnoOf first maps to `error`, for a failure known only by its errno
// number (from the C runtime, or a call that returns one); 0 when none maps to it.
DWORD ErrorOfErrno(int error);

// EFileError for a Windows error: its errno number, and the error itself for the reason's text.
EFileError FileError(DWORD error, TFileAction action, const std::string& path);
inline EFileError LastFileError(TFileAction action, const std::string& path) {
  return FileError(GetLastError(), action, path);
}

// Closes a handle when it goes out of scope.
class Handle {
 public:
  explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
  ~Handle() { reset(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  Handle(Handle&& other) noexcept : h_(other.release()) {}
  HANDLE get() const { return h_; }
  bool valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
  void reset(HANDLE h = INVALID_HANDLE_VALUE) {
    if (valid()) CloseHandle(h_);
    h_ = h;
  }
  HANDLE release() {
    HANDLE h = h_;
    h_ = INVALID_HANDLE_VALUE;
    return h;
  }

 private:
  HANDLE h_;
};

}  // namespace sorvik::win32
