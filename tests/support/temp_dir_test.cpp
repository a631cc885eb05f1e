// The private temporary folder: where it lies, how it is made, and what it refuses to use.
#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

#include "test_env.h"

namespace sorvik {
namespace {

namespace fs = std::filesystem;

// A fresh TMPDIR for the test, and the folder GetTempDir is expected to use below it.
struct TempBase {
  // Overwriting is on (the last argument), so a TMPDIR from the environment or an earlier test
  // gives way to this one. `base` is initialised before the body runs, so its path is ready for
  // setenv.
  explicit TempBase(const std::string& name) : base(test::MakeDir(name)) { setenv("TMPDIR", base.c_str(), 1); }
  // Only builds the path and creates nothing: for user id 1000 it is base/sorvik-1000, without the
  // slash that GetTempDir puts at the end.
  fs::path Private() const { return base / ("sorvik-" + std::to_string(getuid())); }
  fs::path base;
};

TEST(GetTempDir, CreatesAPrivateFolderUnderTmpdirEndingWithSlash) {
  TempBase t("fresh");
  const std::string dir = GetTempDir();
  EXPECT_EQ(dir, t.Private().string() + "/");

  // lstat does not follow links, so a link to a folder would fail the S_ISDIR check below, where
  // stat would let it pass.
  struct stat st {};
  ASSERT_EQ(lstat(t.Private().c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // The mask drops the file type but keeps setuid, setgid and sticky beside the permissions:
  // 040700 becomes 0700, while a sticky folder would give 01700 and fail.
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  EXPECT_EQ(st.st_uid, getuid());

  // A page file named by appending to the result lands inside the folder.
  test::WriteBytes(dir + "ichiran.html", "x");
  // Without the closing slash the name would run together with the folder's, as in
  // sorvik-1000ichiran.html, and the file would land beside the folder.
  EXPECT_TRUE(fs::exists(t.Private() / "ichiran.html"));
}

TEST(GetTempDir, ReusesItsOwnFolderAndIgnoresTrailingSlashesOfTmpdir) {
  TempBase t("reuse");
  const std::string first = GetTempDir();
  // The marker shows that the second call neither empties the folder nor makes it anew.
  test::WriteBytes(first + "kept.html", "x");
  setenv("TMPDIR", (t.base.string() + "//").c_str(), 1);
  EXPECT_EQ(GetTempDir(), first);
  EXPECT_TRUE(fs::exists(first + "kept.html"));
}

TEST(GetTempDir, RaisesWhenTheFolderCannotBeCreated) {
  TempBase t("below-file");
  // Nothing can be created below a regular file, not even by root, so this fails for whichever
  // user runs the tests.
  test::WriteBytes(t.base / "plain", "");
  setenv("TMPDIR", (t.base / "plain").c_str(), 1);
  EXPECT_THROW(GetTempDir(), std::runtime_error);
}

// Something already standing where the private folder belongs, and must not be used.
struct PlantedRow {
  const char* name;
  // Gets the exact path GetTempDir will choose; its parent exists already, the path itself is for
  // the row to make.
  std::function<void(const fs::path& where)> plant;
  bool needsRoot = false;
  friend void PrintTo(const PlantedRow& r, std::ostream* os) { *os << r.name; }
};

class GetTempDirRefuses : public testing::TestWithParam<PlantedRow> {};

TEST_P(GetTempDirRefuses, WhatAnotherUserCouldHavePlanted) {
  const PlantedRow& row = GetParam();
  // Giving a folder away with chown takes root. The skip comes before TempBase, so TMPDIR stays
  // untouched.
  if (row.needsRoot && geteuid() != 0) GTEST_SKIP() << "needs root to give a folder to another user";
  TempBase t(row.name);
  // Planting has to follow TempBase, whose folder the path lies in, and come before the call under
  // test.
  row.plant(t.Private());
  try {
    GetTempDir();
    ADD_FAILURE() << "the planted folder was accepted";
  } catch (const std::runtime_error& e) {
    // The message must name the refused folder. This check is why the test catches the exception
    // itself instead of using EXPECT_THROW.
    EXPECT_THAT(e.what(), testing::HasSubstr(t.Private().string()));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, GetTempDirRefuses,
                         testing::Values(
                             // A link to a folder that would itself pass every check: the link alone is reason enough.
                             PlantedRow{"SymlinkToAPrivateFolder",
                                        [](const fs::path& where) {
                                          fs::path target = where.parent_path() / "elsewhere";
                                          fs::create_directory(target);
                                          // Replacing sets exactly 0700 whatever the umask left,
                                          // so the target is at fault in nothing.
                                          fs::permissions(target, fs::perms::owner_all, fs::perm_options::replace);
                                          fs::create_directory_symlink(target, where);
                                        }},
                             PlantedRow{"DanglingSymlink",
                                        [](const fs::path& where) { fs::create_symlink("/nonexistent", where); }},
                             PlantedRow{"RegularFile", [](const fs::path& where) { test::WriteBytes(where, ""); }},
                             PlantedRow{"FolderOpenToOthers",
                                        [](const fs::path& where) {
                                          fs::create_directory(where);
                                          // Mode 0755 with the right owner: the permissions alone
                                          // must lead to the refusal.
                                          fs::permissions(where,
                                                          fs::perms::owner_all | fs::perms::group_read |
                                                              fs::perms::group_exec | fs::perms::others_read |
                                                              fs::perms::others_exec,
                                                          fs::perm_options::replace);
                                        }},
                             PlantedRow{"FolderOfAnotherUser",
                                        [](const fs::path& where) {
                                          fs::create_directory(where);
                                          // Mode 0700 leaves the owner as the one thing wrong with
                                          // this folder.
                                          fs::permissions(where, fs::perms::owner_all, fs::perm_options::replace);
                                          // chown takes a bare number, so no account with that id
                                          // has to exist.
                                          ASSERT_EQ(chown(where.c_str(), getuid() + 4242, getgid()), 0);
                                        },
                                        true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sorvik
