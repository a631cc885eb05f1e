// Probing a folder with a short-lived file, on Windows.
#include "support/folder_probe.h"

#include <atomic>

#include "support/platform/win32/wide.h"

namespace sorvik {

// The file is removed by the system when its handle closes (FILE_FLAG_DELETE_ON_CLOSE), so none
// is left behind even when this process is killed in between.
int FolderWriteError(const std::string& dir) {
  static std::atomic<unsigned> serial{0};
  std::wstring folder = win32::Widen(dir);
  if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/' && folder.back() != L':') folder += L'\\';
  for (int attempt = 0;; ++attempt) {
    const std::wstring probe = folder + L".sorvik-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                               std::to_wstring(GetTickCount()) + L"-" + std::to_wstring(serial++);
    HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      CloseHandle(file);
      return 0;
    }
    const DWORD error = GetLastError();
    // Another probe by that very name: try another name, a few times.
    if ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) || attempt == 8) return win32::ErrnoOf(error);
  }
}

}  // namespace sorvik
