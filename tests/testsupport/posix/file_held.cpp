// A file held by a writer, on Linux: its exclusive lock cannot be had.
#include "file_held.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace sorvik::test {

bool HeldByAWriter(const std::string& path) {
  const int other = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (other < 0) return false;
  const bool held = ::flock(other, LOCK_EX | LOCK_NB) != 0;
  ::close(other);
  return held;
}

}  // namespace sorvik::test
