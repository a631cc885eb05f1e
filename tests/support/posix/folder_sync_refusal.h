// A file system whose folders refuse fsync, put in front of the C library's for one test program.
#pragma once

extern "C" {
// From now on an fsync of a folder fails with `error` (0: the system's own answer again).
void RefuseFolderSyncWith(int error);
}
