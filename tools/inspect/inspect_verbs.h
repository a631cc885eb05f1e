// The verbs of sorvik-inspect; each takes the arguments after its name and returns the exit code.
#pragma once

#include <string>
#include <vector>

namespace sorvik::inspect {

using Args = std::vector<std::string>;

// tokens FILE [--raw]: the node list of a saved page.
int RunTokens(const Args& args);

}  // namespace sorvik::inspect
