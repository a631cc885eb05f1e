// The steps of every test executable's main: private folders, GoogleMock, the tests, clean-up.
#pragma once

#include <functional>

namespace sorvik::test {

// Sets the process's private folders up, hands argc and argv to GoogleMock, calls run_tests
// (which runs the tests, inside whatever application object its executable needs) and takes the
// folders down again. Returns what run_tests returned.
int RunTestProcess(int& argc, char** argv, const std::function<int()>& run_tests);

}  // namespace sorvik::test
