// The file lock as flock on Linux.
#include "support/data_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace sorvik {

// Takes an exclusive flock without waiting and reports Taken, or the errno of the step that
// failed; the descriptor in handle carries the lock, so it has to stay open until UnlockFile
// closes it.
TFileLock TryLockFile(const std::string& path) {
  TFileLock lock;
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    lock.error = errno;
    return lock;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    lock.error = errno;
    lock.state = lock.error == EWOULDBLOCK ? TFileLock::Busy : TFileLock::Failed;
    close(fd);
    return lock;
  }
  lock.state = TFileLock::Taken;
  lock.handle = fd;
  return lock;
}

void UnlockFile(const TFileLock& lock) {
  if (lock.state == TFileLock::Taken && lock.handle >= 0) close(static_cast<int>(lock.handle));
}

}  // namespace sorvik
