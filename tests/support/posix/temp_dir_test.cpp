// The run's private temporary folder: where it lies, that no other run shares it, and what it falls back to.
#include "support/files/temp_dir.h"

#include <gmock/gmock.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "test_env.h"

namespace sorvik {
namespace {

namespace fs = std::filesystem;

// A fresh TMPDIR for the test, and the user's private folder GetTempDir is expected to use below it.
struct TempBase {
  explicit TempBase(const std::string& name) : base(test::MakeDir(name)) { setenv("TMPDIR", base.c_str(), 1); }
  fs::path Private() const { return base / ("sorvik-" + std::to_string(getuid())); }
  fs::path base;
};

// The folder without its trailing "/".
fs::path Folder(const std::string& dir) { return fs::path(dir).parent_path(); }

::testing::AssertionResult IsPrivate(const fs::path& dir) {
  struct stat st {};
  if (lstat(dir.c_str(), &st) != 0) return ::testing::AssertionFailure() << dir << " is missing";
  if (!S_ISDIR(st.st_mode)) return ::testing::AssertionFailure() << dir << " is no folder";
  if ((st.st_mode & 07777) != 0700)
    return ::testing::AssertionFailure() << dir << " has mode " << std::oct << st.st_mode;
  if (st.st_uid != getuid()) return ::testing::AssertionFailure() << dir << " belongs to " << st.st_uid;
  return ::testing::AssertionSuccess();
}

// A process of its own: it asks for its folder, leaves a page there, tells the folder, then either
// ends the normal way or waits to be killed.
class PageRun {
 public:
  enum Ending { kExit, kWaitForKill };
  explicit PageRun(Ending ending) {
    int fds[2];
    if (pipe(fds) != 0) std::abort();
    std::fflush(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      const std::string dir = GetTempDir();
      test::WriteBytes(dir + "ichiran.html", "page");
      (void)!write(fds[1], dir.data(), dir.size());
      close(fds[1]);
      if (ending == kExit) std::exit(0);
      for (;;) pause();
    }
    close(fds[1]);
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) dir_.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    if (ending == kExit) End();
  }
  ~PageRun() {
    if (pid_ > 0) kill(pid_, SIGKILL);
    End();
  }
  PageRun(const PageRun&) = delete;
  PageRun& operator=(const PageRun&) = delete;

  void Kill() {
    kill(pid_, SIGKILL);
    End();
  }
  const std::string& dir() const { return dir_; }

 private:
  void End() {
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  pid_t pid_ = -1;
  std::string dir_;
};

TEST(GetTempDir, MakesAPrivateRunFolderInsideTheUsersFolder) {
  TempBase t("fresh");
  const std::string dir = GetTempDir();
  ASSERT_EQ(dir.back(), '/');
  EXPECT_EQ(Folder(dir).parent_path(), t.Private());
  EXPECT_TRUE(IsPrivate(t.Private()));
  EXPECT_TRUE(IsPrivate(Folder(dir)));
  // A page file named by appending to the result lands inside the folder.
  test::WriteBytes(dir + "ichiran.html", "x");
  EXPECT_TRUE(fs::exists(Folder(dir) / "ichiran.html"));
}

TEST(GetTempDir, OneFolderForTheWholeRun) {
  TempBase t("reuse");
  const std::string first = GetTempDir();
  test::WriteBytes(first + "kept.html", "x");
  setenv("TMPDIR", (t.base.string() + "//").c_str(), 1);
  EXPECT_EQ(GetTempDir(), first);
  EXPECT_TRUE(fs::exists(first + "kept.html"));
}

TEST(GetTempDir, RemovedWithItsPagesWhenTheRunEnds) {
  TempBase t("ending");
  PageRun run(PageRun::kExit);
  ASSERT_THAT(run.dir(), testing::StartsWith(t.Private().string() + "/"));
  EXPECT_FALSE(fs::exists(run.dir()));
}

TEST(GetTempDir, RunsNeverShareAFolderAndAKilledRunsFolderGoesWithTheNextRun) {
  TempBase t("killed");
  PageRun killed(PageRun::kWaitForKill);
  PageRun running(PageRun::kWaitForKill);
  ASSERT_THAT(killed.dir(), testing::StartsWith(t.Private().string() + "/"));
  EXPECT_NE(running.dir(), killed.dir());
  EXPECT_TRUE(fs::exists(killed.dir() + "ichiran.html")) << "a running run's pages are left alone";

  killed.Kill();
  PageRun next(PageRun::kExit);
  EXPECT_FALSE(fs::exists(killed.dir()));
  EXPECT_TRUE(fs::exists(running.dir() + "ichiran.html")) << "a run still going keeps its pages";
}

TEST(GetTempDir, MadeAgainWhenACleanerRemovesIt) {
  TempBase t("cleaned");
  const std::string dir = GetTempDir();
  fs::remove_all(t.Private());
  EXPECT_EQ(GetTempDir(), dir);
  EXPECT_TRUE(IsPrivate(Folder(dir)));
}

// Something standing where the user's private folder belongs, or a TMPDIR that cannot hold it:
// none of it is used or touched, and the run gets a fresh folder of its own instead.
struct FallbackRow {
  const char* name;
  std::function<void(const TempBase& t)> plant;
  bool toSystemTmp = false;  // TMPDIR itself is unusable: the fresh folder goes to /tmp
  bool needsRoot = false;
  friend void PrintTo(const FallbackRow& r, std::ostream* os) { *os << r.name; }
};

class GetTempDirFallsBack : public testing::TestWithParam<FallbackRow> {};

TEST_P(GetTempDirFallsBack, ToAFreshPrivateFolder) {
  const FallbackRow& row = GetParam();
  if (row.needsRoot && geteuid() != 0) GTEST_SKIP() << "needs root to give a folder to another user";
  TempBase t(row.name);
  row.plant(t);
  const auto planted = fs::symlink_status(t.Private()).type();
  const std::string dir = GetTempDir();

  const fs::path parent = row.toSystemTmp ? fs::path("/tmp") : t.base;
  EXPECT_EQ(Folder(dir).parent_path(), parent);
  EXPECT_THAT(Folder(dir).filename().string(), testing::StartsWith("sorvik-" + std::to_string(getuid()) + "-"));
  EXPECT_TRUE(IsPrivate(Folder(dir)));
  EXPECT_EQ(fs::symlink_status(t.Private()).type(), planted) << "what was planted stays as it was";
  EXPECT_EQ(GetTempDir(), dir);
}

INSTANTIATE_TEST_SUITE_P(Cases, GetTempDirFallsBack,
                         testing::Values(
                             // A link to a folder that would itself pass every check: the link alone is reason enough.
                             FallbackRow{"SymlinkToAPrivateFolder",
                                         [](const TempBase& t) {
                                           fs::path target = t.base / "elsewhere";
                                           fs::create_directory(target);
                                           fs::permissions(target, fs::perms::owner_all, fs::perm_options::replace);
                                           fs::create_directory_symlink(target, t.Private());
                                         }},
                             FallbackRow{"DanglingSymlink",
                                         [](const TempBase& t) { fs::create_symlink("/nonexistent", t.Private()); }},
                             FallbackRow{"RegularFile", [](const TempBase& t) { test::WriteBytes(t.Private(), ""); }},
                             FallbackRow{"FolderOpenToOthers",
                                         [](const TempBase& t) {
                                           fs::create_directory(t.Private());
                                           fs::permissions(t.Private(), fs::perms::owner_all | fs::perms::others_all,
                                                           fs::perm_options::replace);
                                         }},
                             FallbackRow{"FolderOfAnotherUser",
                                         [](const TempBase& t) {
                                           fs::create_directory(t.Private());
                                           fs::permissions(t.Private(), fs::perms::owner_all,
                                                           fs::perm_options::replace);
                                           ASSERT_EQ(chown(t.Private().c_str(), getuid() + 4242, getgid()), 0);
                                         },
                                         false, true},
                             FallbackRow{"TmpdirIsAFile",
                                         [](const TempBase& t) {
                                           test::WriteBytes(t.base / "plain", "");
                                           setenv("TMPDIR", (t.base / "plain").c_str(), 1);
                                         },
                                         true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sorvik
