// Files replaced whole and read in a folder whose name holds the byte 0x5C, and cut back under the appender's own lock,
// on Windows.
#include "support/files/durable_file.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <limits>

#include "books/book_master_file.h"
#include "file_identity.h"
#include "support/platform/win32/windows_api.h"
#include "support/text/cp932.h"
#include "test_env.h"

namespace sorvik {
namespace {

namespace fs = std::filesystem;

// "表" ends in the byte 0x5C, which is also "\": a path cut at the wrong byte would fall apart.
class DurableFile : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = test::MakeDir("durable") / fs::path(u8"記録表");
    fs::create_directories(folder_);
    // The path goes through UTF-8, so the result does not depend on the system's own code page.
    cp932_ = Utf8ToCp932(reinterpret_cast<const char*>(folder_.u8string().c_str()));
  }
  // The folder's name ends in the bytes 95 5C, so a full path holds 95 5C 5C before the file name:
  // the first 5C belongs to the character, the second is the separator.
  std::string Named(const std::string& name) const { return cp932_ + "\\" + name; }
  std::size_t FilesThere() const { return std::distance(fs::directory_iterator(folder_), fs::directory_iterator()); }
  fs::path folder_;
  std::string cp932_;
};

TEST_F(DurableFile, ReplaceWholePutsANewFileInTheOldOnesPlace) {
  test::WriteBytes(folder_ / "record", "old bytes");
  const auto before = test::FileIdentity(folder_ / "record");
  // The length 9 counts "new", the NUL and "bytes"; without it the text would end at the NUL.
  ASSERT_TRUE(ReplaceFileWhole(Named("record"), std::string("new\0bytes", 9)));
  EXPECT_EQ(test::ReadBytes(folder_ / "record"), std::string("new\0bytes", 9));
  EXPECT_NE(test::FileIdentity(folder_ / "record"), before) << "moved over it, not rewritten in place";
  EXPECT_EQ(FilesThere(), 1u) << "nothing left beside it";
}

TEST_F(DurableFile, ReadsGiveWhatTheFileHolds) {
  test::WriteBytes(folder_ / "f", "0123456789");
  // Offset, then length. A range that runs over the end gives what is there (8 and 4 give "89"),
  // and one that starts beyond it gives an empty string, while nullopt is kept for files that
  // cannot be read.
  EXPECT_EQ(ReadFileRange(Named("f"), 3, 4), "3456");
  EXPECT_EQ(ReadFileRange(Named("f"), 8, 4), "89");
  EXPECT_EQ(ReadFileRange(Named("f"), 20, 4), "");
  EXPECT_EQ(ReadFileBytes(Named("f")), "0123456789");
  EXPECT_EQ(RegularFileSize(Named("f")), 10u);
  EXPECT_TRUE(SyncFile(Named("f")));
  // The second path is the folder itself, which must be refused like a missing file.
  for (const std::string& none : {Named("missing"), cp932_}) {
    EXPECT_EQ(ReadFileRange(none, 0, 4), std::nullopt) << none;
    EXPECT_EQ(ReadFileBytes(none), std::nullopt) << none;
    EXPECT_EQ(RegularFileSize(none), std::nullopt) << none;
    EXPECT_FALSE(SyncFile(none)) << none;
  }
}

TEST_F(DurableFile, CutBackOnlyWhileNoAppenderHoldsTheFile) {
  // Fifteen bytes: the whole line with its line end takes 6, the unfinished one 9.
  test::WriteBytes(folder_ / "QuirvoMas.csv", "line\r\nhalf a li");
  const std::string path = Named("QuirvoMas.csv");
  {
    TBookMasterFile appender(path);
    appender.Open();
    EXPECT_FALSE(CutFileBack(path, 6)) << "the appender's hold refuses the cut";
    appender.Close();
  }
  EXPECT_EQ(test::ReadBytes(folder_ / "QuirvoMas.csv"), "line\r\nhalf a li");

  // A program that locks the file as the appender does, without its sharing mode.
  HANDLE other = CreateFileW((folder_ / "QuirvoMas.csv").wstring().c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  // This handle shares reading, writing and deleting, so only the lock taken next can make the cut
  // fail.
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  OVERLAPPED past{};
  // The lock starts at 16, past the file's 15 bytes, which Windows permits. It blocks no reading
  // or writing of the content, so the cut has to look for the lock itself.
  past.Offset = 16;
  ASSERT_TRUE(LockFileEx(other, LOCKFILE_EXCLUSIVE_LOCK, 0, 1u << 20, 0, &past));
  EXPECT_FALSE(CutFileBack(path, 6));
  // Unlocking must name the same offset and length as the lock did.
  UnlockFileEx(other, 0, 1u << 20, 0, &past);
  CloseHandle(other);

  EXPECT_TRUE(CutFileBack(path, 100)) << "a file not longer stays as it is";
  EXPECT_TRUE(CutFileBack(path, 6));
  EXPECT_EQ(test::ReadBytes(folder_ / "QuirvoMas.csv"), "line\r\n");
  // Length 0 would suit an empty new file, but a missing one is reported as a failure.
  EXPECT_FALSE(CutFileBack(Named("missing"), 0));
}

}  // namespace
}  // namespace sorvik
