// The single-instance guard across processes: one holder per user, whatever the environment, freed when the holder
// ends.
#include "support/desktop/single_instance.h"

#include <gmock/gmock.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "test_env.h"

namespace sorvik {
namespace {

constexpr const char* kGuard = "QuirvoPlugIn";

// Runs `body` in a child process and gives back its exit code (-1 when it did not exit).
int InChild(const std::function<int()>& body) {
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What another copy of the program would be told, asked in a process of its own after `prepare`.
bool CheckInOtherProcess(
    const std::string& name, const std::function<void()>& prepare = [] {}) {
  return InChild([&] {
           prepare();
           return CheckSingleInstance(name) ? 1 : 0;
         }) == 1;
}

// A copy that takes the guard (after `prepare`) and keeps running until it is killed.
class RunningCopy {
 public:
  explicit RunningCopy(const std::function<bool()>& take) {
    int fds[2];
    if (pipe(fds) != 0) std::abort();
    std::fflush(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      char took = take() ? '1' : '0';
      (void)!write(fds[1], &took, 1);
      for (;;) pause();
    }
    close(fds[1]);
    char took = 0;
    took_ = read(fds[0], &took, 1) == 1 && took == '1';
    close(fds[0]);
  }
  explicit RunningCopy(const std::string& name) : RunningCopy([name] { return CheckSingleInstance(name); }) {}
  ~RunningCopy() { Kill(); }
  RunningCopy(const RunningCopy&) = delete;
  RunningCopy& operator=(const RunningCopy&) = delete;

  bool took() const { return took_; }
  // Ends the copy the hard way: no release, no clean-up of its own.
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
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

// Each refused copy of the user knocks once; the holder takes them all at once, without waiting for
// another, and has nothing to watch once it lets go of the guard.
TEST(SingleInstance, ARefusedCopyKnocksOnTheHolder) {
  ASSERT_TRUE(CheckSingleInstance(kGuard));
  EXPECT_GE(SingleInstanceKnockDescriptor(), 0);
  EXPECT_FALSE(TakeSingleInstanceKnocks());
  EXPECT_FALSE(CheckInOtherProcess(kGuard));
  EXPECT_FALSE(CheckInOtherProcess(kGuard));
  EXPECT_TRUE(TakeSingleInstanceKnocks());
  EXPECT_FALSE(TakeSingleInstanceKnocks());
  ReleaseSingleInstance();
  EXPECT_EQ(SingleInstanceKnockDescriptor(), -1);
  EXPECT_FALSE(TakeSingleInstanceKnocks());
}

TEST(SingleInstance, GuardFreedWhenItsHolderIsKilled) {
  RunningCopy first(kGuard);
  ASSERT_TRUE(first.took());
  EXPECT_FALSE(CheckInOtherProcess(kGuard));
  first.Kill();
  EXPECT_TRUE(CheckSingleInstance(kGuard));
  ReleaseSingleInstance();
}

// A copy started from cron, su or another terminal sees other folders, or none at all.
struct EnvironmentRow {
  const char* name;
  std::function<void()> change;
  friend void PrintTo(const EnvironmentRow& r, std::ostream* os) { *os << r.name; }
};

class GuardIgnoresTheEnvironment : public testing::TestWithParam<EnvironmentRow> {};

TEST_P(GuardIgnoresTheEnvironment, SecondCopyIsRefusedAndAFirstOneStarts) {
  ASSERT_TRUE(CheckSingleInstance(kGuard));
  EXPECT_FALSE(CheckInOtherProcess(kGuard, GetParam().change));
  ReleaseSingleInstance();
  EXPECT_TRUE(CheckInOtherProcess(kGuard, GetParam().change));
}

INSTANTIATE_TEST_SUITE_P(Cases, GuardIgnoresTheEnvironment,
                         testing::Values(EnvironmentRow{"NoRuntimeFolder", [] { unsetenv("XDG_RUNTIME_DIR"); }},
                                         EnvironmentRow{
                                             "AnotherRuntimeFolder",
                                             [] { setenv("XDG_RUNTIME_DIR", test::MakeDir("runtime2").c_str(), 1); }},
                                         EnvironmentRow{"UnusableFolders",
                                                        [] {
                                                          const std::string file =
                                                              test::PathBelowARegularFile(test::TestDir(), "x");
                                                          setenv("XDG_RUNTIME_DIR", file.c_str(), 1);
                                                          setenv("TMPDIR", file.c_str(), 1);
                                                        }},
                                         EnvironmentRow{"NoTemporaryFolderVariable", [] { unsetenv("TMPDIR"); }},
                                         // Once a switch of the test suite: the shipped guard knows no such variable.
                                         EnvironmentRow{"AGuardNamespaceVariable",
                                                        [] { setenv("SORVIK_TEST_GUARD_NAMESPACE", "elsewhere", 1); }}),
                         [](const auto& info) { return std::string(info.param.name); });

// Binds `socketName` in the abstract namespace and listens, as the guard does.
bool Squat(const std::string& socketName) {
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path + 1, socketName.data(), socketName.size());
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + socketName.size());
  return fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&addr), length) == 0 && listen(fd, 8) == 0;
}

constexpr uid_t kOtherUser = 4242;

TEST(SingleInstance, EachUserHasAGuardOfTheirOwn) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run a process as another user";
  ASSERT_TRUE(CheckSingleInstance(kGuard));
  EXPECT_TRUE(CheckInOtherProcess(kGuard, [] {
    if (setuid(kOtherUser) != 0) _exit(2);
  }));
  ReleaseSingleInstance();
}

TEST(SingleInstance, NameHeldByAnotherUserRefusesAndSaysWho) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run a process as another user";
  const std::string ours = GuardObjectName(kGuard);
  RunningCopy squatter([ours] { return setuid(kOtherUser) == 0 && Squat(ours); });
  ASSERT_TRUE(squatter.took());
  testing::internal::CaptureStderr();
  const bool took = CheckSingleInstance(kGuard);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(took);
  EXPECT_THAT(said, testing::HasSubstr(ours));
  EXPECT_THAT(said, testing::HasSubstr("uid 4242"));
}

}  // namespace
}  // namespace sorvik
