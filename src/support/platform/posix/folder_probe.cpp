// Probing a folder with a short-lived file.
#include "support/folder_probe.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>

namespace sorvik {

int FolderWriteError(const std::string& dir) {
  std::string probe = dir + "/.sorvik-XXXXXX";
  int fd = mkstemp(probe.data());
  if (fd < 0) return errno;
  close(fd);
  unlink(probe.c_str());
  return 0;
}

}  // namespace sorvik
