// Runs a built tool of the tree as a child process and collects its exit code and output.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace sorvik::test {

struct ToolResult {
  int exitCode = -1;  // -1 when the tool did not end normally
  std::string out;
  std::string err;
};

// The built sorvik-inspect of this build tree.
std::filesystem::path InspectTool();

// Runs `exe` with `args`; stdout and stderr go through files in TestDir().
ToolResult RunTool(const std::filesystem::path& exe, const std::vector<std::string>& args);

}  // namespace sorvik::test
