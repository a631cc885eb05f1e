// The single-instance guard across processes: one holder at a time, freed when the holder ends.
#include "support/single_instance.h"

#include <gmock/gmock.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "support/temp_dir.h"
#include "test_env.h"

namespace sorvik {
namespace {

namespace fs = std::filesystem;

constexpr const char* kGuard = "QuirvoPlugIn";

// What another copy of the program would be told, asked in a process of its own.
bool CheckInOtherProcess(const std::string& name) {
  // The child leaves by _exit, so exit handlers and static destructors copied from the test
  // process don't run there. Its status carries the answer: 1 for taken, 0 for refused.
  pid_t pid = fork();
  if (pid == 0) _exit(CheckSingleInstance(name) ? 1 : 0);
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal counts as not having taken the guard.
  return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

// A copy that takes the guard and keeps running until it is killed.
class RunningCopy {
 public:
  // The constructor returns only after the copy has reported through the pipe, so took() is
  // settled and no test races with the child's start.
  explicit RunningCopy(const std::string& name) {
    int fds[2];
    if (pipe(fds) != 0) std::abort();
    pid_ = fork();
    if (pid_ == 0) {
      char took = CheckSingleInstance(name) ? '1' : '0';
      (void)!write(fds[1], &took, 1);
      // Holding the guard needs a living process, so the child never goes back into the test code.
      for (;;) pause();
    }
    // With the parent's write end closed, a child that dies before reporting gives end of file:
    // read returns 0 and took_ stays false instead of the test hanging.
    close(fds[1]);
    char took = 0;
    took_ = read(fds[0], &took, 1) == 1 && took == '1';
    close(fds[0]);
  }
  ~RunningCopy() { Kill(); }
  RunningCopy(const RunningCopy&) = delete;
  RunningCopy& operator=(const RunningCopy&) = delete;

  bool took() const { return took_; }
  // Ends the copy the hard way: no release, no clean-up of its own.
  void Kill() {
    // Both a test and the destructor may call this. The check also keeps -1 away from kill, where
    // it would mean every process that may be signalled.
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    // Waiting makes sure the process is gone, and its open files with it, before the guard is
    // asked for again.
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  bool took_ = false;
};

TEST(SingleInstance, SecondCopyRefusedUntilTheFirstReleases) {
  ASSERT_TRUE(CheckSingleInstance(kGuard));
  EXPECT_FALSE(CheckInOtherProcess(kGuard));
  EXPECT_FALSE(CheckSingleInstance(kGuard)) << "a second call of the same process is a second copy too";
  EXPECT_TRUE(CheckInOtherProcess("OtherGuard")) << "guards of other names are independent";
  ReleaseSingleInstance();
  EXPECT_TRUE(CheckInOtherProcess(kGuard));
}

TEST(SingleInstance, GuardFreedWhenItsHolderIsKilled) {
  RunningCopy first(kGuard);
  ASSERT_TRUE(first.took());
  EXPECT_FALSE(CheckInOtherProcess(kGuard));
  first.Kill();
  EXPECT_TRUE(CheckSingleInstance(kGuard));
  ReleaseSingleInstance();
}

TEST(SingleInstance, LockFileInTheRuntimeFolder) {
  ASSERT_TRUE(CheckSingleInstance(kGuard));
  EXPECT_TRUE(fs::is_regular_file(fs::path(std::getenv("XDG_RUNTIME_DIR")) / "QuirvoPlugIn.lock"));
  ReleaseSingleInstance();
}

TEST(SingleInstance, PrivateTemporaryFolderWithoutRuntimeFolder) {
  // Copied into a string, since the pointer from getenv may not outlive the changes to the
  // variable below.
  const std::string runtime = std::getenv("XDG_RUNTIME_DIR");
  // Removes a lock file an earlier test may have left, so the last check can only find one made
  // here.
  fs::remove(fs::path(runtime) / "QuirvoPlugIn.lock");
  unsetenv("XDG_RUNTIME_DIR");
  // Results are collected first and checked after the variable is restored, so later tests find
  // the usual environment.
  const bool took = CheckSingleInstance(kGuard);
  const bool otherTook = CheckInOtherProcess(kGuard);
  ReleaseSingleInstance();
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  EXPECT_TRUE(took);
  EXPECT_FALSE(otherTook);
  EXPECT_TRUE(fs::is_regular_file(GetTempDir() + "QuirvoPlugIn.lock"));
  EXPECT_FALSE(fs::exists(fs::path(runtime) / "QuirvoPlugIn.lock"));
}

TEST(SingleInstance, NoUsableFolderMeansNoStart) {
  const std::string runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string tmp = std::getenv("TMPDIR");
  test::WriteBytes(test::TestDir() / "not-a-folder", "x");
  // A regular file stands where each folder is expected, so no lock file can be created below
  // either path.
  setenv("XDG_RUNTIME_DIR", (test::TestDir() / "not-a-folder").c_str(), 1);
  setenv("TMPDIR", (test::TestDir() / "not-a-folder").c_str(), 1);
  const bool took = CheckSingleInstance(kGuard);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  setenv("TMPDIR", tmp.c_str(), 1);
  EXPECT_FALSE(took);
}

}  // namespace
}  // namespace sorvik
