// Folders and file systems users really have: folders that cannot be synced, a folder two users share.
#include <gmock/gmock.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "folder_sync_refusal.h"
#include "support/files/data_folder_lock.h"
#include "support/files/durable_file.h"
#include "test_env.h"

namespace sorvik {
namespace {

namespace fs = std::filesystem;

struct FolderSyncRow {
  const char* name;
  int refusal;    // what the folder's fsync answers
  bool replaced;  // whether a replacement whose folder sync matters goes through
  friend void PrintTo(const FolderSyncRow& r, std::ostream* os) { *os << r.name; }
};

class FolderSyncAnswer : public testing::TestWithParam<FolderSyncRow> {
 protected:
  void TearDown() override { RefuseFolderSyncWith(0); }
};

// The record is replaced this way: once a mount that offers no folder sync made every run refuse
// to append anything after its first record.
TEST_P(FolderSyncAnswer, DecidesWhetherAReplacementHolds) {
  const FolderSyncRow& r = GetParam();
  const fs::path dir = test::MakeDir(std::string("sync-") + r.name);
  const std::string record = (dir / "sorvik.resume").string();
  test::WriteBytes(record, "old");
  RefuseFolderSyncWith(r.refusal);

  EXPECT_EQ(ReplaceFileWhole(record, "new"), r.replaced);
  EXPECT_EQ(test::ReadBytes(record), "new") << "the rename itself went through either way";
}

INSTANTIATE_TEST_SUITE_P(Rows, FolderSyncAnswer,
                         testing::Values(FolderSyncRow{"NotOfferedEinval", EINVAL, true},
                                         FolderSyncRow{"NotSupported", ENOTSUP, true},
                                         FolderSyncRow{"DiskFailure", EIO, false}),
                         [](const auto& info) { return std::string(info.param.name); });

constexpr uid_t kOtherUser = 4242;

// What `step` gives in a child process running as another user, in `group`: 0 for true.
int AsOtherUser(gid_t group, const std::function<bool()>& step) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(group) != 0 || setuid(kOtherUser) != 0) _exit(2);
    _exit(step() ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct SharedFolderRow {
  const char* name;
  mode_t umask;     // the first user's, when the lock file is made
  mode_t lockMode;  // what the lock file then has
  bool sameGroup;   // the second user is in the first one's group
  friend void PrintTo(const SharedFolderRow& r, std::ostream* os) { *os << r.name; }
};

class SharedDataFolder : public testing::TestWithParam<SharedFolderRow> {};

// Once the lock file was made 0600 and opened only for writing: after one user's run every other
// user's run found the data folder unusable, for good.
TEST_P(SharedDataFolder, SecondUserTakesTheLockAfterTheFirst) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run a process as another user";
  const SharedFolderRow& r = GetParam();
  const fs::path dir = test::MakeDir(std::string("shared-") + r.name);
  fs::permissions(dir, fs::perms::all);
  // The other user must reach it through the test's own private folders.
  for (fs::path up = dir.parent_path(); up != test::TestDir().parent_path().parent_path(); up = up.parent_path())
    fs::permissions(up, fs::perms::others_exec | fs::perms::group_exec, fs::perm_options::add);
  const std::string path = (dir / "sorvik.lock").string();

  const mode_t before = umask(r.umask);
  const TFileLock first = TryLockFile(path);
  umask(before);
  ASSERT_EQ(first.state, TFileLock::Taken);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, r.lockMode);

  const gid_t group = r.sameGroup ? getegid() : kOtherUser;
  EXPECT_EQ(AsOtherUser(group, [&] { return TryLockFile(path).state == TFileLock::Busy; }), 0)
      << "the second user is kept out while the first runs";
  UnlockFile(first);
  EXPECT_EQ(AsOtherUser(group, [&] { return TryLockFile(path).state == TFileLock::Taken; }), 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, SharedDataFolder,
                         testing::Values(SharedFolderRow{"GroupMemberWithAGroupWritableUmask", 0002, 0664, true},
                                         SharedFolderRow{"OthersOnlyRead", 0022, 0644, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sorvik
