// The single-instance guard as an flock on a lock file in the user's runtime folder.
#include "support/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>

#include "support/temp_dir.h"

namespace sorvik {
namespace {

// The guard of this process: the name it was taken under and the descriptor holding the lock
// (-1 while none is held). The lock lives exactly as long as that open file, so no lock file is
// ever removed: removing it would let a later copy lock a new file while an old one still runs.
struct Guard {
  std::string name;
  int fd = -1;
};

Guard& TheGuard() {
  static Guard guard;
  return guard;
}

// The per-user runtime folder is the place meant for such files; the private temporary folder,
// also closed to other users, stands in where the session has none.
std::string LockFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/') {
    struct stat st;
    if (stat(runtime, &st) == 0 && S_ISDIR(st.st_mode)) {
      std::string folder = runtime;
      if (folder.back() != '/') folder.push_back('/');
      return folder;
    }
  }
  return GetTempDir();
}

}  // namespace

bool CheckSingleInstance(const std::string& name) {
  Guard& guard = TheGuard();
  guard.name = name;
  std::string path;
  try {
    path = LockFolder() + name + ".lock";
  } catch (const std::exception&) {
    return false;  // no folder to put the guard in: reported like a running copy
  }
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  // Locks belong to the open file, so a second call in this process conflicts with the first
  // just as another process would.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return false;
  }
  // A guard taken earlier under another name stays held until the process ends; only the
  // latest one can be released.
  guard.fd = fd;
  return true;
}

void ReleaseSingleInstance() {
  Guard& guard = TheGuard();
  if (guard.fd >= 0) close(guard.fd);
  guard.fd = -1;
  guard.name.clear();
}

}  // namespace sorvik
