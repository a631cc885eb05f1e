// Starting this test program again as a second process that runs one test case.
#pragma once

#include <string>

namespace sorvik::test {

// Runs this executable once more with only the test `testName` ("Suite.Case") and the
// environment variable `name` set to `value`; returns its exit code (0: the case passed).
int RunThisProgram(const std::string& testName, const std::string& name, const std::string& value);

}  // namespace sorvik::test
