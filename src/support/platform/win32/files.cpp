// The path rules and the C streams of files on Windows: each path converted from code page 932 first.
#include "support/files.h"

#include <fcntl.h>
#include <io.h>

#include <cerrno>

#include "support/cp932.h"
#include "support/platform/win32_text.h"

namespace sorvik {

bool IsAbsolutePath(std::string_view path) {
  if (!path.empty() && (path[0] == '\\' || path[0] == '/')) return true;
  for (std::size_t i = 0; i < path.size(); i += CharLengthAt(path, i)) {
    if (path[i] == ':') return true;
  }
  return false;
}

// "\" (0x5C) is also the second byte of many double-byte characters ("表" is 0x95 0x5C), so the
// path is walked by characters.
std::size_t FileNameStart(std::string_view path) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < path.size(); i += CharLengthAt(path, i)) {
    if (path[i] == '\\' || path[i] == '/' || path[i] == ':') start = i + 1;
  }
  return start;
}

std::FILE* OpenFile(const std::string& path, const char* mode) {
  std::wstring wideMode;
  for (const char* m = mode; *m; ++m) wideMode.push_back(static_cast<wchar_t>(*m));
  return _wfopen(win32::FileCallPath(path).c_str(), wideMode.c_str());
}

// CREATE_NEW fails on anything under the name, a link or a junction included, which is opened as
// itself (FILE_FLAG_OPEN_REPARSE_POINT) and never followed.
std::FILE* OpenNewFile(const std::string& path) {
  HANDLE file = CreateFileW(win32::FileCallPath(path).c_str(), GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    errno = win32::LastErrno();
    return nullptr;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_BINARY | _O_WRONLY);
  if (fd < 0) {
    CloseHandle(file);
    errno = EMFILE;
    return nullptr;
  }
  std::FILE* stream = _fdopen(fd, "wb");
  if (!stream) {
    _close(fd);
    errno = EMFILE;
  }
  return stream;
}

}  // namespace sorvik
