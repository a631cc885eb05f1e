// Which file stands at a path: told apart from one rewritten in place by the system's file index.
#pragma once

#include <cstdint>
#include <filesystem>

namespace sorvik::test {

// The volume's index of the file at `path` (not its content); 0 when it cannot be opened.
std::uint64_t FileIdentity(const std::filesystem::path& path);

}  // namespace sorvik::test
