// The book master file on disk, on both platforms: created, appended to, cut at its end-of-file byte, failing.
#include "books/book_master_file.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <functional>

#include "support/files/file_error.h"
#include "test_env.h"

namespace sorvik {
namespace {

namespace fs = std::filesystem;

// A fresh folder for each case: on Windows all the cases of a suite share one process.
std::string MasterPath() {
  static const testing::TestInfo* made = nullptr;
  static std::string path;
  if (const testing::TestInfo* now = testing::UnitTest::GetInstance()->current_test_info(); now != made) {
    made = now;
    path = (test::MakeDir("master") / "QuirvoMas.csv").string();
  }
  return path;
}

void AppendOne(const std::string& path, std::string_view line) {
  TBookMasterFile f(path);
  f.Open();
  f.WriteLine(line);
  f.Close();
}

TEST(BookMasterFile, MissingFileIsCreatedHoldingExactlyTheLine) {
  AppendOne(MasterPath(), "\"a\",1");
  EXPECT_EQ(test::ReadBytes(MasterPath()), "\"a\",1\r\n");
}

TEST(BookMasterFile, ExistingFileIsOnlyAppendedTo) {
  test::WriteBytes(MasterPath(), "first\r\n");
  AppendOne(MasterPath(), "second");
  AppendOne(MasterPath(), "third");
  EXPECT_EQ(test::ReadBytes(MasterPath()), "first\r\nsecond\r\nthird\r\n");
}

struct CutRow {
  const char* name;
  std::string before;
  std::string after;  // once "new" has been appended
  friend void PrintTo(const CutRow& r, std::ostream* os) { *os << r.name; }
};

class ExistingFileEnd : public testing::TestWithParam<CutRow> {};

// The new line takes the place of an end-of-file mark, and always starts a line of its own.
TEST_P(ExistingFileEnd, NewLineFollowsWhatIsKept) {
  test::WriteBytes(MasterPath(), GetParam().before);
  AppendOne(MasterPath(), "new");
  EXPECT_EQ(test::ReadBytes(MasterPath()), GetParam().after);
}

const std::string kOld = "old\r\n";
const std::string k200(200, 'x');

INSTANTIATE_TEST_SUITE_P(
    Cases, ExistingFileEnd,
    testing::Values(CutRow{"MarkAtTheEnd", kOld + "\x1A", kOld + "new\r\n"},
                    CutRow{"FirstMarkAmongTheLast128Bytes", kOld + "\x1A" + "pad\x1A", kOld + "new\r\n"},
                    CutRow{"MarkFurtherBackStays", kOld + "\x1A" + k200, kOld + "\x1A" + k200 + "\r\nnew\r\n"},
                    // The window is exactly 128 bytes: a mark 128 bytes from the end is cut, 129 is not.
                    CutRow{"MarkAtTheWindowsFirstByte", "a\x1A" + std::string(127, 'y'), "a\r\nnew\r\n"},
                    CutRow{"MarkJustOutsideTheWindow", "\x1A" + std::string(128, 'y'),
                           "\x1A" + std::string(128, 'y') + "\r\nnew\r\n"},
                    CutRow{"FileOfOnlyTheMark", "\x1A", "new\r\n"}, CutRow{"EmptyFile", "", "new\r\n"},
                    CutRow{"LastLineWithoutLineEnd", "old", "old\r\nnew\r\n"},
                    CutRow{"MarkRightAfterALine", "old\x1A", "old\r\nnew\r\n"},
                    CutRow{"HalfALineEnd", "old\r", "old\r\nnew\r\n"},
                    // The host's reader ends a line at a bare LF too.
                    CutRow{"BareLineFeed", "old\n", "old\nnew\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BookMasterFile, OnlyTheFirstLineAfterOpeningEndsTheOldLine) {
  test::WriteBytes(MasterPath(), "old");
  TBookMasterFile f(MasterPath());
  f.Open();
  f.WriteLine("one");
  f.WriteLine("two");
  f.Close();
  EXPECT_EQ(test::ReadBytes(MasterPath()), "old\r\none\r\ntwo\r\n");
}

struct OpenFailureRow {
  const char* name;
  std::function<std::string()> makePath;  // sets up the failure, returns the master file's path
  friend void PrintTo(const OpenFailureRow& r, std::ostream* os) { *os << r.name; }
};

class BookMasterFileOpenFails : public testing::TestWithParam<OpenFailureRow> {};

TEST_P(BookMasterFileOpenFails, RaisesAndWritesNothing) {
  const std::string path = GetParam().makePath();
  TBookMasterFile f(path);
  try {
    f.Open();
    ADD_FAILURE() << "opened";
  } catch (const EFileError& e) {
    EXPECT_EQ(e.Action(), TFileAction::Open);
    EXPECT_EQ(e.Path(), path);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BookMasterFileOpenFails,
    testing::Values(OpenFailureRow{"FolderWhereTheFileBelongs",
                                   [] {
                                     fs::create_directory(MasterPath());
                                     return MasterPath();
                                   }},
                    OpenFailureRow{"PathBelowARegularFile",
                                   [] {
                                     test::WriteBytes(test::TestDir() / "plain", "");
                                     return (test::TestDir() / "plain/QuirvoMas.csv").string();
                                   }},
                    OpenFailureRow{"MissingFolder", [] { return (test::TestDir() / "no/QuirvoMas.csv").string(); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sorvik
