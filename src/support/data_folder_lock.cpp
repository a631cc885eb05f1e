// The data folder's lock: the file handle's own exclusive lock, held by a handle given up for it.
#include "support/data_folder_lock.h"

#include "support/file_error.h"
#include "support/platform/file_primitives.h"

namespace sorvik {

TFileLock TryLockFile(const std::string& path) {
  TFileLock lock;
  try {
    TFileHandle file(path, TOpenMode::Lock);
    if (!file.TryLockExclusive()) {
      lock.state = TFileLock::Busy;
      return lock;
    }
    lock.state = TFileLock::Taken;
    lock.handle = file.Release();
  } catch (const EFileError& e) {
    lock.error = e.code().value();
  }
  return lock;
}

// Closing the handle gives up its lock.
void UnlockFile(const TFileLock& lock) {
  if (lock.state == TFileLock::Taken && lock.handle != -1) TFileHandle::CloseQuietly(lock.handle);
}

}  // namespace sorvik
