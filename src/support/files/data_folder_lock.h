// An exclusive lock on one file, taken without waiting and held until it is given up or the
// process ends: the system calls under the one-run-per-data-folder rule.
#pragma once

#include <cstdint>
#include <string>

namespace sorvik {

struct TFileLock {
  enum State { Taken, Busy, Failed };
  State state = Failed;
  int error = 0;              // errno-style reason when Failed
  std::intptr_t handle = -1;  // what UnlockFile gives up, when Taken
};

// Opens `path` (creating it when missing; a link there is not followed) and takes an exclusive
// lock on it at once: Busy when another open of the file holds one, in this process or another
// (flock on Linux, LockFileEx on Windows). The system frees the lock however the process ends.
TFileLock TryLockFile(const std::string& path);

// Gives up a lock TryLockFile took, and its handle.
void UnlockFile(const TFileLock& lock);

}  // namespace sorvik
