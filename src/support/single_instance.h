// The single-instance guard: only one copy of the plug-in runs at a time for each user.
#pragma once

#include <string>

namespace sorvik {

// Takes the guard `name` for this user: true when this process now holds it, false when another
// process (or an earlier call of this one) holds it or it cannot be set up. The guard is a
// listening socket in the abstract Unix namespace, named by GuardSocketName: it needs no file
// and no folder, does not depend on $XDG_RUNTIME_DIR or $TMPDIR, and the kernel frees it however
// the process ends. When a process of another user holds the name (which only a deliberate
// squatter can), this says so on standard error before answering false.
bool CheckSingleInstance(const std::string& name);

// Gives up the guard taken by CheckSingleInstance, if any.
void ReleaseSingleInstance();

// The abstract socket name for `name` and this user: `name` "." uid. No variable of the
// environment changes it.
std::string GuardSocketName(const std::string& name);

}  // namespace sorvik
