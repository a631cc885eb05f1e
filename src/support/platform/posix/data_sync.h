// Flushing a file's data without its metadata: the one file call that POSIX systems spell each their own way.
#pragma once

namespace sorvik::posix {

// 0 when the file's data is on the disk, else -1 with errno set, as fsync reports. Each system's
// folder gives it (linux/data_sync.cpp: fdatasync); a system without a lighter call gives fsync.
int SyncFileData(int fd);

}  // namespace sorvik::posix
