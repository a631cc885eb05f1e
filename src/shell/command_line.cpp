// The mode the first command-line argument chooses.
#include "shell/command_line.h"

namespace sorvik {

// Lower-casing can turn no other character into an ASCII "c", so comparing the two bytes is the
// whole rule, whatever code page the argument came in.
bool IsSettingsMode(std::string_view firstArgument) {
  return firstArgument.size() == 2 && firstArgument[0] == '/' && (firstArgument[1] == 'c' || firstArgument[1] == 'C');
}

}  // namespace sorvik
