// Whole-file replacement, exact range reads and removal, on both platforms.
#include "support/files/durable_file.h"

#include <gmock/gmock.h>

#include <cerrno>
#include <filesystem>

#include "support/files/file_primitives.h"
#include "test_env.h"

namespace sorvik {
namespace {

namespace fs = std::filesystem;

// The new content holds a NUL byte, which shows that the bytes are written by length and not as C
// text. The explicit 9 counts 3 + 1 + 5 bytes; without it the string would end at the NUL and be
// just "new". The entry count of 1 rules out any leftover working file beside the record.
TEST(ReplaceFileWhole, ReplacesTheFileAndLeavesNothingBeside) {
  const fs::path dir = test::MakeDir("replace");
  const std::string path = (dir / "record").string();
  test::WriteBytes(path, "old bytes");
  ASSERT_TRUE(ReplaceFileWhole(path, std::string("new\0bytes", 9)));
  EXPECT_EQ(test::ReadBytes(path), std::string("new\0bytes", 9));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// A folder stands where the record should go, so the replacement must report false, keep the
// folder and leave no ".part" entry behind.
TEST(ReplaceFileWhole, FailureLeavesWhatStoodThere) {
  const fs::path dir = test::MakeDir("replace-fails");
  const std::string folder = test::DirectoryInPlaceOf(dir, "record");
  EXPECT_FALSE(ReplaceFileWhole(folder, "x"));
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_FALSE(fs::exists(folder + ".part"));
  EXPECT_FALSE(ReplaceFileWhole(test::PathBelowARegularFile(dir, "record"), "x"));
}

TEST(RewriteFileInPlace, LeavesExactlyTheNewBytesInTheSameFile) {
  const fs::path dir = test::MakeDir("rewrite");
  const std::string path = (dir / "trc.ini").string();
  // Each round starts again from the 11 bytes of "[Setting]\r\n", so the list covers longer,
  // shorter and empty results. Shorter ones need the old tail cut off: "short" written over the
  // start alone would leave "shorting]\r\n".
  for (const std::string& bytes :
       {std::string("a longer text than before\r\n"), std::string("short"), std::string("same!"), std::string()}) {
    test::WriteBytes(path, "[Setting]\r\n");
    ASSERT_TRUE(RewriteFileInPlace(path, bytes)) << bytes;
    EXPECT_EQ(test::ReadBytes(path), bytes);
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// A missing path gives false and stays missing, so a caller can't use this function to create a
// file.
TEST(RewriteFileInPlace, MakesNoFileAndWritesNoFolder) {
  const fs::path dir = test::MakeDir("rewrite-fails");
  EXPECT_FALSE(RewriteFileInPlace((dir / "missing").string(), "x"));
  EXPECT_FALSE(fs::exists(dir / "missing"));
  EXPECT_FALSE(RewriteFileInPlace(test::DirectoryInPlaceOf(dir, "trc.ini"), "x"));
  EXPECT_FALSE(RewriteFileInPlace(test::PathBelowARegularFile(dir, "trc.ini"), "x"));
}

TEST(ReadFileRange, GivesWhatTheFileHasFromTheOffset) {
  const fs::path dir = test::MakeDir("range");
  const std::string path = (dir / "f").string();
  test::WriteBytes(path, "0123456789");
  EXPECT_EQ(ReadFileRange(path, 3, 4), "3456");
  EXPECT_EQ(ReadFileRange(path, 8, 4), "89");
  // An offset past the end is an empty result, not a failure; nullopt is kept for paths that can't
  // be read as a regular file, such as the missing name and the folder below.
  EXPECT_EQ(ReadFileRange(path, 20, 4), "");
  EXPECT_EQ(ReadFileBytes(path), "0123456789");
  EXPECT_EQ(RegularFileSize(path), 10u);
  EXPECT_TRUE(SyncFile(path));
  for (const std::string& none : {path + "-missing", dir.string()}) {
    EXPECT_EQ(ReadFileRange(none, 0, 4), std::nullopt) << none;
    EXPECT_EQ(ReadFileBytes(none), std::nullopt) << none;
    EXPECT_EQ(RegularFileSize(none), std::nullopt) << none;
  }
  EXPECT_FALSE(SyncFile(path + "-missing"));
}

TEST(RemoveFileEntry, RemovesAFileAndLeavesAFolder) {
  const fs::path dir = test::MakeDir("remove");
  test::WriteBytes(dir / "f", "x");
  EXPECT_EQ(RemoveFileEntry((dir / "f").string()), 0);
  EXPECT_FALSE(fs::exists(dir / "f"));
  EXPECT_EQ(RemoveFileEntry((dir / "f").string()), ENOENT) << "already gone";
  // Only a nonzero result is asked for here, since the error code for removing a folder differs
  // between platforms, while ENOENT above is exact.
  EXPECT_NE(RemoveFileEntry(dir.string()), 0) << "a folder stays";
  EXPECT_TRUE(fs::is_directory(dir));
}

}  // namespace
}  // namespace sorvik
