// The private folder every downloaded page is stored in.
#pragma once

#include <string>

namespace sorvik {

// $TMPDIR (or /tmp when unset or empty) + "/sorvik-<uid>/", created with mode 0700 when missing,
// ending with "/" so callers append a bare file name. Pages are saved under fixed names, so a
// folder that other users can write would let them plant a link under one of those names and
// make the plug-in overwrite a file of ours; the folder is therefore checked to be a real
// directory (not a link), owned by us and closed to group and others. Throws std::runtime_error
// when it cannot be created or fails the check; there is no fallback to a shared place.
std::string GetTempDir();

}  // namespace sorvik
