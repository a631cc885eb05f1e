// The single-instance guard: only one copy of the plug-in runs at a time.
#pragma once

#include <string>

namespace sorvik {

// Takes the guard `name`: true when this process now holds it, false when another process (or an
// earlier call of this one) holds it, or when the guard cannot be set up. The guard is an
// exclusive lock on the file "<name>.lock" in $XDG_RUNTIME_DIR, or in the private temporary
// folder when that is unset; the kernel frees it however the process ends.
bool CheckSingleInstance(const std::string& name);

// Gives up the guard taken by CheckSingleInstance, if any.
void ReleaseSingleInstance();

}  // namespace sorvik
