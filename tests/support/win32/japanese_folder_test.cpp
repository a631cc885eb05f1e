// A data folder named in Japanese: every file call finds it from its code page 932 name.
#include <gmock/gmock.h>

#include <filesystem>

#include "books/book_master_file.h"
#include "support/files/file_compare.h"
#include "support/files/file_io.h"
#include "support/files/file_primitives.h"
#include "support/files/files.h"
#include "support/log/log_file.h"
#include "support/settings/ini_file.h"
#include "support/text/cp932.h"
#include "test_env.h"

namespace sorvik {
namespace {

namespace fs = std::filesystem;

// "表" ends in the byte 0x5C, which is also "\": a name cut at the wrong byte would fall apart.
class JapaneseFolder : public testing::Test {
 protected:
  void SetUp() override {
    // Every test uses this same folder. Leftovers from another test or an earlier run would mix
    // with the exact bytes the tests compare, so it is emptied before each one.
    folder_ = test::TestDir() / fs::path(u8"データ表");
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    // The plug-in sees the folder as the host's settings give it: code page 932 bytes.
    cp932_ = Utf8ToCp932(reinterpret_cast<const char*>(folder_.u8string().c_str()));
  }
  // Plain byte joining: for this folder the name ends 0x95 0x5C and the separator adds another
  // 0x5C. Code that splits or trims at backslashes without knowing lead bytes would take the first
  // 0x5C for a separator too.
  std::string Named(const std::string& name) const { return cp932_ + "\\" + name; }
  // Both members name one folder. The tests prepare and check files through folder_, which never
  // passes through code page 932, and give the code under test names built on cp932_. A name
  // misread on the way therefore shows up as a missing or different file.
  fs::path folder_;
  std::string cp932_;
};

TEST_F(JapaneseFolder, IniFilesAreReadAndWritten) {
  test::WriteBytes(folder_ / "Quirvo.ini", "[TSetup]\r\nTimeOut_Text=30\r\n");
  EXPECT_EQ(ReadProfileString(Named("Quirvo.ini"), "TSetup", "TimeOut_Text", ""), "30");
  WriteProfileString(Named("trc.ini"), "Setting", "count", "40");
  EXPECT_EQ(test::ReadBytes(folder_ / "trc.ini"), "[Setting]\r\ncount=40\r\n");
}

TEST_F(JapaneseFolder, TheLogIsWrittenThere) {
  // The fixed clock makes the stamps in the expected text exact.
  TLogFile log([] { return LogClockReading{2003, 4, 8, 9, 5, 0}; }, "");
  log.LogFileName = Named("Quirvo.log");
  log.SetActive(true);
  ASSERT_TRUE(log.Active());
  EXPECT_TRUE(log.WriteLog("abc", true));
  // The log is ended before the file is read, because the expected text includes the END line.
  // That line has a tab between date and time, where the START line has a space.
  log.SetActive(false);
  EXPECT_EQ(test::ReadBytes(folder_ / "Quirvo.log"),
            "--- START ---\t2003-04-08 09:05:00\r\nVersion \r\nQuirvo.log: abc (C.ERROR)\r\n"
            "--- END ---\t2003-04-08\t09:05:00\r\n");
}

TEST_F(JapaneseFolder, BookMasterFileIsAppendedTo) {
  TBookMasterFile master(Named("QuirvoMas.csv"));
  master.Open();
  master.WriteLine("\"a\"");
  master.Close();
  EXPECT_EQ(test::ReadBytes(folder_ / "QuirvoMas.csv"), "\"a\"\r\n");
}

TEST_F(JapaneseFolder, SavedIndexIsReplacedAndCompared) {
  MakeFolder(Named("old"));
  // Checked through the other form of the name, and fatal on failure because the next writes need
  // the folder.
  ASSERT_TRUE(fs::is_directory(folder_ / "old"));
  test::WriteBytes(folder_ / "fresh.html", "<html>new</html>");
  test::WriteBytes(folder_ / "old" / "sorvik.html", "<html>old</html>");
  // Both pages are 16 bytes long, so their sizes cannot tell them apart and the comparison has to
  // look at the contents.
  EXPECT_FALSE(FilesEqual(Named("fresh.html"), Named("old\\sorvik.html")));
  EXPECT_TRUE(ReplaceWithCopy(Named("fresh.html"), Named("old\\sorvik.html")));
  EXPECT_TRUE(FilesEqual(Named("fresh.html"), Named("old\\sorvik.html")));
  EXPECT_FALSE(fs::exists(folder_ / "old" / "sorvik.html.part"));
}

TEST_F(JapaneseFolder, PageFilesAreCheckedOpenedAndDeleted) {
  test::WriteBytes(folder_ / "ichiran.html", "page");
  EXPECT_TRUE(FileExists(Named("ichiran.html")));
  EXPECT_FALSE(FileExists(cp932_)) << "a folder is no file";
  // The handle is a temporary that ends with this statement, before the same file is appended to
  // and removed.
  EXPECT_EQ(ReadAll(TFileHandle(Named("ichiran.html"), TOpenMode::Read)), "page");
  AppendToFile(Named("ichiran.html"), "+more");
  EXPECT_EQ(test::ReadBytes(folder_ / "ichiran.html"), "page+more");
  RemoveFileEntry(Named("ichiran.html"));
  EXPECT_FALSE(fs::exists(folder_ / "ichiran.html"));
}

}  // namespace
}  // namespace sorvik
