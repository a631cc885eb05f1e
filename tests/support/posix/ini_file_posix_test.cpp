// Ini files on Linux: the replacement keeps the permission bits, goes through the user's link, spares a read-only file.
#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "support/settings/ini_file.h"
#include "test_env.h"

namespace sorvik {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::WriteBytes;

class IniFileOnDisk : public testing::Test {
 protected:
  void SetUp() override { dir_ = test::MakeDir("ini"); }

  fs::path dir_;
};

TEST_F(IniFileOnDisk, ReplacementKeepsPermissionBitsAndLeavesNoTemporaryFile) {
  const fs::path file = dir_ / "trc.ini";
  WriteBytes(file, "[S]\r\nk=1\r\n");
  ASSERT_EQ(chmod(file.c_str(), 0640), 0);
  WriteProfileString(file.string(), "S", "k", "2");
  struct stat st;
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

// The user's own link: the replacement lands where it points, and the link stays.
TEST_F(IniFileOnDisk, WriteThroughALinkChangesItsTarget) {
  WriteBytes(dir_ / "real.ini", "[S]\r\nk=1\r\n");
  fs::create_symlink("real.ini", dir_ / "link.ini");
  WriteProfileString((dir_ / "link.ini").string(), "S", "k", "2");
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.ini"));
  EXPECT_EQ(ReadBytes(dir_ / "real.ini"), "[S]\r\nk=2\r\n");
}

TEST(IniWriteError, ReadOnlyFileIsNotReplaced) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
  const fs::path dir = test::MakeDir("readonly");
  WriteBytes(dir / "trc.ini", "[S]\r\nk=1\r\n");
  ASSERT_EQ(chmod((dir / "trc.ini").c_str(), 0444), 0);
  EXPECT_THROW(WriteProfileString((dir / "trc.ini").string(), "S", "k", "2"), IniWriteError);
  EXPECT_EQ(ReadBytes(dir / "trc.ini"), "[S]\r\nk=1\r\n");
}

}  // namespace
}  // namespace sorvik
