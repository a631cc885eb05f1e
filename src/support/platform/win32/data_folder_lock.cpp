// The file lock as LockFileEx on Windows.
#include "support/data_folder_lock.h"

#include "support/platform/win32/wide.h"

namespace sorvik {

TFileLock TryLockFile(const std::string& path) {
  TFileLock lock;
  // Shared for every access, so that only the lock, never the opening, keeps a second run out.
  win32::Handle file(CreateFileW(win32::FullPath(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.valid()) {
    lock.error = win32::ErrnoOf(GetLastError());
    return lock;
  }
  OVERLAPPED at{};
  if (!LockFileEx(file.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
    const DWORD error = GetLastError();
    lock.state = error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? TFileLock::Busy : TFileLock::Failed;
    lock.error = win32::ErrnoOf(error);
    return lock;
  }
  lock.state = TFileLock::Taken;
  lock.handle = reinterpret_cast<std::intptr_t>(file.release());
  return lock;
}

void UnlockFile(const TFileLock& lock) {
  if (lock.state != TFileLock::Taken) return;
  HANDLE file = reinterpret_cast<HANDLE>(lock.handle);
  OVERLAPPED at{};
  UnlockFileEx(file, 0, 1, 0, &at);
  CloseHandle(file);
}

}  // namespace sorvik
