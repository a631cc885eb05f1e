// The two questions the command line can ask without starting the plug-in: its usage and its version.
#pragma once

#include <cstdio>

namespace sorvik {

// When the first argument is exactly "--help" or "--version", writes the usage or the version to
// `out` and returns true; the caller then ends at once. Anything else (no argument, "/c", any other
// text) returns false and writes nothing. Nothing here needs a window, the single-instance guard or
// any file but the executable's own, which the version is read from.
bool AnswerInformationRequest(int argc, char** argv, std::FILE* out);

}  // namespace sorvik
