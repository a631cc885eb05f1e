// The data folder's lock: the file handle's own exclusive lock, held by a handle given up for it.
#include "support/files/data_folder_lock.h"

#include <cerrno>

#include "support/files/file_error.h"
#include "support/files/file_primitives.h"

namespace sorvik {

namespace {

// Another user's lock file, made with a umask that leaves others only reading, still takes the
// lock: it binds a handle that only reads.
TFileHandle OpenForLocking(const std::string& path) {
  try {
    return TFileHandle(path, TOpenMode::Lock);
  } catch (const EFileError& refused) {
    const int error = refused.code().value();
    if (error != EACCES && error != EPERM && error != EROFS) throw;
    try {
      return TFileHandle(path, TOpenMode::LockReadOnly);
    } catch (const EFileError&) {
      throw refused;  // the reason the user can act on: the folder or file they may not write
    }
  }
}

}  // namespace

TFileLock TryLockFile(const std::string& path) {
  TFileLock lock;
  try {
    TFileHandle file = OpenForLocking(path);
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
