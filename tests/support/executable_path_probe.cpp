// A program that prints its own path and folder as the support layer finds them, for the tests
// that start it through links, relative paths and the search path.
#include <cstdio>

#include "support/desktop/executable_path.h"

int main() {
  std::printf("%s\n%s\n", sorvik::ExecutablePath().c_str(), sorvik::ExecutableFolder().c_str());
  return 0;
}
