// Whether a file is held against writers on Windows: an open for writing that its holder's sharing mode refuses.
#include "held_file.h"

#include <windows.h>

namespace sorvik::test {

bool HeldAgainstWriters(const std::filesystem::path& file) {
  HANDLE other = CreateFileW(file.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (other == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_SHARING_VIOLATION;
  CloseHandle(other);
  return false;
}

}  // namespace sorvik::test
