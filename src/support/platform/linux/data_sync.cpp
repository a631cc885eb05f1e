// The data-only flush on Linux: fdatasync.
#include "support/platform/posix/data_sync.h"

#include <unistd.h>

namespace sorvik::posix {

int SyncFileData(int fd) { return ::fdatasync(fd); }

}  // namespace sorvik::posix
