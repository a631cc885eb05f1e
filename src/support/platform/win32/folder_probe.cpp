// Probing a folder with a short-lived file, on Windows.
#include "support/folder_probe.h"

#include <cerrno>
#include <string>

#include "support/platform/win32/wide.h"

namespace sorvik {
// The file is made new (never one of another program's), and goes when its handle closes.
int FolderWriteError(const std::string& dir) {
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const std::string name = dir + "\\.sorvik-" + std::to_string(GetCurrentProcessId()) + "-" +
                             std::to_string(GetTickCount64()) + "-" + std::to_string(attempt);
    HANDLE probe = CreateFileW(win32::Widen(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
      CloseHandle(probe);
      return 0;
    }
    if (GetLastError() != ERROR_FILE_EXISTS) return win32::ErrnoOf(GetLastError());
  }
  return EEXIST;
}

}  // namespace sorvik
