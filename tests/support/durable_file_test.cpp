// Whole-file replacement, exact range reads and the cut of an appender's own tail.
#include "support/durable_file.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>

#include "test_env.h"

namespace sorvik {
namespace {

namespace fs = std::filesystem;

TEST(ReplaceFileWhole, ReplacesTheFileAndLeavesNothingBeside) {
  const fs::path dir = test::MakeDir("replace");
  const std::string path = (dir / "record").string();
  test::WriteBytes(path, "old bytes");
  ASSERT_TRUE(ReplaceFileWhole(path, std::string("new\0bytes", 9)));
  EXPECT_EQ(test::ReadBytes(path), std::string("new\0bytes", 9));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST(ReplaceFileWhole, FailureLeavesWhatStoodThere) {
  const fs::path dir = test::MakeDir("replace-fails");
  const std::string folder = test::DirectoryInPlaceOf(dir, "record");
  EXPECT_FALSE(ReplaceFileWhole(folder, "x"));
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_FALSE(fs::exists(folder + ".part"));
  EXPECT_FALSE(ReplaceFileWhole(test::PathBelowARegularFile(dir, "record"), "x"));
}

TEST(ReadFileRange, GivesWhatTheFileHasFromTheOffset) {
  const std::string path = (test::MakeDir("range") / "f").string();
  test::WriteBytes(path, "0123456789");
  EXPECT_EQ(ReadFileRange(path, 3, 4), "3456");
  EXPECT_EQ(ReadFileRange(path, 8, 4), "89");
  EXPECT_EQ(ReadFileRange(path, 20, 4), "");
  EXPECT_EQ(ReadFileRange(path + "-missing", 0, 4), std::nullopt);
  EXPECT_EQ(ReadFileBytes(path), "0123456789");
  EXPECT_EQ(RegularFileSize(path), 10u);
}

TEST(CutFileBack, CutsOnlyALongerFileAndNotWhileAnotherAppends) {
  const std::string path = (test::MakeDir("cut") / "f").string();
  test::WriteBytes(path, "0123456789");
  EXPECT_TRUE(CutFileBack(path, 12));
  EXPECT_EQ(test::ReadBytes(path), "0123456789");
  int other = ::open(path.c_str(), O_RDWR);
  ASSERT_EQ(::flock(other, LOCK_EX), 0);
  EXPECT_FALSE(CutFileBack(path, 4));
  ::close(other);
  EXPECT_EQ(test::ReadBytes(path), "0123456789");
  EXPECT_TRUE(CutFileBack(path, 4));
  EXPECT_EQ(test::ReadBytes(path), "0123");
}

}  // namespace
}  // namespace sorvik
