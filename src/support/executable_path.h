// Where the running program's executable lies.
#pragma once

#include <string>

namespace sorvik {

// The full path of the running executable, or "" when the system cannot tell.
std::string ExecutablePath();

// The folder of the running executable, ending in "/" ("" when the system cannot tell), so that a
// bare file name can be appended to it.
std::string ExecutableFolder();

}  // namespace sorvik
