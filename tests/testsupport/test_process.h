// The test process's private root folder, and setting it up: one form per platform.
#pragma once

#include <filesystem>

namespace sorvik::test {

// The root below which the process's private folders lie (set by SetUpTestProcess).
std::filesystem::path& Root();

// Makes a fresh root with its folders "work" and "tmp" (and the user folders Linux programs look
// at) and points the environment at them, so no test touches the user's files or another test's.
void SetUpTestProcess();
void TearDownTestProcess();

}  // namespace sorvik::test
