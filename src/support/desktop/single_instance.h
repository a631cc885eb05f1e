// The single-instance guard: only one copy of the plug-in runs at a time for each user.
#pragma once

#include <string>

namespace sorvik {

// Takes the guard `name` for this user: true when this process now holds it, false when another
// process (or an earlier call of this one) holds it or it cannot be set up. The guard needs no
// file and no folder, and the system frees it however the process ends. On Linux it is a
// listening socket in the abstract Unix namespace, named by GuardObjectName; it does not depend
// on $XDG_RUNTIME_DIR or $TMPDIR, and when a process of another user holds the name (which only a
// deliberate squatter can), this says so on standard error before answering false. On Windows it
// is a named mutex of the user's session, made and tested in one call.
bool CheckSingleInstance(const std::string& name);

// Gives up the guard taken by CheckSingleInstance, if any.
void ReleaseSingleInstance();

// How a later copy asks the holder to show itself. Linux: a later copy of this user connects to
// the guard's socket, and says on standard error that another Sorvik runs; the holder's event loop
// watches KnockDescriptor (readable while a knock waits; -1 while no guard is held, and once it is
// released) and calls TakeKnocks, which takes every waiting one and is true when there was one.
// Windows: the later copy raises the holder's window itself, so there are no knocks (-1, false).
int SingleInstanceKnockDescriptor();
bool TakeSingleInstanceKnocks();

// The name the system knows the guard `name` of this user by: on Linux the abstract socket's,
// `name` "." uid; on Windows the mutex's, `name` itself (the session keeps users apart). No
// variable of the environment changes it.
std::string GuardObjectName(const std::string& name);

}  // namespace sorvik
