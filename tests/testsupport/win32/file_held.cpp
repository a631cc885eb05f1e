// A file held by a writer, on Windows: an open for writing is refused by the holder's sharing mode.
#include "file_held.h"

#include <windows.h>

#include <filesystem>

namespace sorvik::test {

bool HeldByAWriter(const std::string& path) {
  HANDLE other = CreateFileW(std::filesystem::path(path).wstring().c_str(), GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  if (other != INVALID_HANDLE_VALUE) {
    CloseHandle(other);
    return false;
  }
  return GetLastError() == ERROR_SHARING_VIOLATION || GetLastError() == ERROR_LOCK_VIOLATION;
}

}  // namespace sorvik::test
