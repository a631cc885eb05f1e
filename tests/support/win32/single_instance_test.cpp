// The named mutex guard across two processes.
#include "support/desktop/single_instance.h"

#include <gmock/gmock.h>

#include <cstdlib>

#include "child_process.h"
#include "support/platform/win32/windows_api.h"

namespace sorvik {
namespace {

// Run only as the second process: passes when it can take the guard named in its environment.
TEST(GuardSecondProcess, TakesTheGuard) {
  // In an ordinary run of the whole program the variable is not set and the test skips itself.
  const char* name = std::getenv("SORVIK_GUARD_NAME");
  if (!name) GTEST_SKIP() << "run by the guard tests as their second process";
  EXPECT_TRUE(CheckSingleInstance(name));
  ReleaseSingleInstance();
}

bool SecondProcessTakes(const std::string& name) {
  // An exit code of 0 means no test failed in the child, so the guard was taken. A skipped test
  // ends with 0 too, so the name has to reach the child for the answer to mean anything.
  return test::RunThisProgram("GuardSecondProcess.TakesTheGuard", "SORVIK_GUARD_NAME", name) == 0;
}

TEST(SingleInstance, SecondProcessIsRefusedWhileTheFirstHoldsTheGuard) {
  const std::string name = "SorvikGuardTest-" + std::to_string(GetCurrentProcessId());
  // Shows first that the name can be taken by another process, so the later refusal is due to this
  // process holding it.
  ASSERT_TRUE(SecondProcessTakes(name)) << "a free name is taken";
  ASSERT_TRUE(CheckSingleInstance(name));
  EXPECT_FALSE(SecondProcessTakes(name));
  ReleaseSingleInstance();
  EXPECT_TRUE(SecondProcessTakes(name)) << "released, the name is free again";
}

TEST(SingleInstance, SecondCallInTheSameProcessIsRefused) {
  const std::string name = "SorvikGuardTest-same-" + std::to_string(GetCurrentProcessId());
  ASSERT_TRUE(CheckSingleInstance(name));
  // Windows lets a thread that owns a mutex acquire it again, so ownership alone would not refuse
  // this call.
  EXPECT_FALSE(CheckSingleInstance(name));
  ReleaseSingleInstance();
}

TEST(SingleInstance, TheGuardIsTheMutexQuirvoPlugInLooksFor) {
  ASSERT_TRUE(CheckSingleInstance("QuirvoPlugIn"));
  HANDLE other = OpenMutexA(SYNCHRONIZE, FALSE, "QuirvoPlugIn");
  EXPECT_NE(other, nullptr) << "another copy finds the mutex by that name";
  // A named mutex exists as long as any handle to it is open. Kept open, this one would make the
  // last check find the mutex even after the release.
  if (other) CloseHandle(other);
  ReleaseSingleInstance();
  EXPECT_EQ(OpenMutexA(SYNCHRONIZE, FALSE, "QuirvoPlugIn"), nullptr);
}

}  // namespace
}  // namespace sorvik
