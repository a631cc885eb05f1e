// Whether a file is held against writers on Linux: its exclusive lock, asked for without waiting.
#include "held_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace sorvik::test {

bool HeldAgainstWriters(const std::filesystem::path& file) {
  const int other = ::open(file.c_str(), O_RDWR);
  if (other < 0) return false;
  const bool held = ::flock(other, LOCK_EX | LOCK_NB) != 0;
  ::close(other);
  return held;
}

}  // namespace sorvik::test
