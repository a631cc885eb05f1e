// Probing a folder with a short-lived file, on Windows.
#include "support/folder_probe.h"

#include <atomic>

#include "support/platform/win32/wide.h"

namespace sorvik {

// A name no other file has (the process id and a count), made new, and gone when closed: the
// access list, a read-only medium or a full disk all answer the one question.
int FolderWriteError(const std::string& dir) {
  static std::atomic<unsigned> serial{0};
  const std::string probe = dir + "\\.sorvik-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(serial++);
  HANDLE file = CreateFileW(win32::Widen(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return win32::ErrnoFrom(GetLastError());
  CloseHandle(file);
  return 0;
}

}  // namespace sorvik
