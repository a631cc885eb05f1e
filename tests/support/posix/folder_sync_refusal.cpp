// fsync in front of the C library's: a folder's sync answers as the test named, a file's goes through.
#include "folder_sync_refusal.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>

namespace {

int refusal = 0;

}  // namespace

extern "C" {

void RefuseFolderSyncWith(int error) { refusal = error; }

// Found before the C library's because this library comes first in the program's search order.
int fsync(int fd) {
  using Fsync = int (*)(int);
  static const Fsync real = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
  struct stat st {};
  if (refusal != 0 && fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    errno = refusal;
    return -1;
  }
  return real(fd);
}

}  // extern "C"
