// The folder every downloaded page of this run is stored in, private to the run.
#pragma once

#include <string>

namespace sorvik {

// A folder made for this process alone, ending with "/" so callers append a bare file name; the
// same folder for every call with the same $TMPDIR, and removed with what it holds when the
// process ends. Pages are saved under fixed names, so a second copy of the plug-in, or a cleaner,
// must never reach them: the folder is made with mkdtemp (mode 0700) inside the user's private
// folder $TMPDIR/sorvik-<uid>/ (/tmp when $TMPDIR is unset or empty), which is itself checked to
// be a real directory (not a link), owned by the user and closed to group and others. Folders
// of runs that were killed are removed by the next run.
//
// When the private folder cannot be used (another user planted a link or a folder under its
// name, $TMPDIR is a file, ...), the run gets a fresh folder $TMPDIR/sorvik-<uid>-XXXXXX instead,
// or failing that /tmp/sorvik-<uid>-XXXXXX. A folder removed during the run is made again.
// Throws EFileError only when no folder at all can be made.
std::string GetTempDir();

}  // namespace sorvik
