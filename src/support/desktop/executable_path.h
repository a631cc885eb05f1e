// Where the running program's executable lies, as it was started.
#pragma once

#include <string>

namespace sorvik {

// The full path the running program was started by. On Linux it is made absolute against the
// current folder at start-up and with "." segments dropped, a symbolic link to the executable
// left unresolved: a plug-in folder that holds a link to the program is the folder the user
// means; when that path no longer names the running program (moved, replaced, or started from a
// descriptor), the kernel's path of the executable itself. On Windows it is the module's own path
// (GetModuleFileName), in code page 932. "" when the system cannot tell.
std::string ExecutablePath();

// The folder of ExecutablePath(), ending in the platform's separator ("/" on Linux, "\" on
// Windows; "" when the system cannot tell), so that a bare file name can be appended to it.
std::string ExecutableFolder();

}  // namespace sorvik
