// The folder every downloaded page of this run is stored in, private to the run.
#pragma once

#include <string>

namespace sorvik {

// A folder private to the run, ending with its separator so callers append a bare file name.
// Pages are saved under fixed names, so a second copy of the plug-in, or a cleaner, must never
// reach them.
//
// On Linux the folder is made for this process alone: the same folder for every call with the
// same $TMPDIR, and removed with what it holds when the process ends. It is made with mkdtemp
// (mode 0700) inside the user's private folder $TMPDIR/sorvik-<uid>/ (/tmp when $TMPDIR is unset
// or empty), which is itself checked to be a real directory (not a link), owned by the user and
// closed to group and others. Folders of runs that were killed are removed by the next run. When
// the private folder cannot be used (another user planted a link or a folder under its name,
// $TMPDIR is a file, ...), the run gets a fresh folder $TMPDIR/sorvik-<uid>-XXXXXX instead, or
// failing that /tmp/sorvik-<uid>-XXXXXX. A folder removed during the run is made again. Throws
// EFileError only when no folder at all can be made.
//
// On Windows it is the user's own temporary folder as GetTempPath reports it (below the profile,
// closed to other users by its access list), in code page 932, in its short form when its name
// has characters the code page lacks; "" when the system gives none (the pages then go to the
// current folder).
std::string GetTempDir();

}  // namespace sorvik
