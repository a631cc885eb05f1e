// BeforeDurableStep: the one place every call that decides what a file holds after a crash passes first.
#pragma once

#include <string>

namespace sorvik {

// The calls whose order keeps a file whole across a kill or a power cut.
enum class TDurableStep {
  Append,      // a write at the end of a file opened to append (the book master file, the run record)
  Sync,        // fsync / FlushFileBuffers
  DataSync,    // fdatasync (FlushFileBuffers on Windows)
  FolderSync,  // the fsync of a folder after a rename (Linux)
  Rename,      // a move over a file; `path` is the file replaced
  Truncate,
};

// Called with the file's path right before each such call. The program's own does nothing; it is
// defined alone in its own source file, so that a test program can link one in its place that
// counts the calls or ends the run at one of them.
void BeforeDurableStep(TDurableStep step, const std::string& path);

}  // namespace sorvik
