// The book master file on disk: created, appended to, cut at its end-of-file byte, locked, failing.
#include "support/book_master_file.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "test_env.h"

namespace sorvik {
namespace {

namespace fs = std::filesystem;

std::string MasterPath() { return (test::TestDir() / "QuirvoMas.csv").string(); }

// Opens and closes around a single line, so two calls in a row also show that a file closed by one
// TBookMasterFile can be reopened and continued by the next.
void AppendOne(const std::string& path, std::string_view line) {
  TBookMasterFile f(path);
  f.Open();
  f.WriteLine(line);
  f.Close();
}

TEST(BookMasterFile, MissingFileIsCreatedHoldingExactlyTheLine) {
  AppendOne(MasterPath(), "\"a\",1");
  EXPECT_EQ(test::ReadBytes(MasterPath()), "\"a\",1\r\n");
  struct stat st {};
  ASSERT_EQ(stat(MasterPath().c_str(), &st), 0);
  // Octal 0133 covers execute for all three classes and write for group and others: a mode of 0644
  // passes, 0664 leaves 020 and fails.
  EXPECT_EQ(st.st_mode & 0133, 0u) << "no execute bits, no write for others";
}

TEST(BookMasterFile, ExistingFileIsOnlyAppendedTo) {
  test::WriteBytes(MasterPath(), "first\r\n");
  AppendOne(MasterPath(), "second");
  AppendOne(MasterPath(), "third");
  EXPECT_EQ(test::ReadBytes(MasterPath()), "first\r\nsecond\r\nthird\r\n");
}

// One file content before and after an append; the expected text includes the CR LF that WriteLine
// puts after "new".
struct CutRow {
  const char* name;
  std::string before;
  std::string after;  // once "new" has been appended
  friend void PrintTo(const CutRow& r, std::ostream* os) { *os << r.name; }
};

class EndOfFileCut : public testing::TestWithParam<CutRow> {};

TEST_P(EndOfFileCut, NewLineTakesThePlaceOfTheMark) {
  test::WriteBytes(MasterPath(), GetParam().before);
  AppendOne(MasterPath(), "new");
  EXPECT_EQ(test::ReadBytes(MasterPath()), GetParam().after);
}

const std::string kOld = "old\r\n";
// Longer than the 128-byte window, so a mark placed before it is out of reach.
const std::string k200(200, 'x');

// The first mark inside the window decides the cut, and everything from it on is dropped. "a", the
// mark and 127 "y" make 129 bytes, so the window starts at offset 1, right on the mark, and only
// "a" survives. With the mark at offset 0 before 128 "y", the window again starts at offset 1 and
// nothing is cut.
INSTANTIATE_TEST_SUITE_P(
    Cases, EndOfFileCut,
    testing::Values(CutRow{"MarkAtTheEnd", kOld + "\x1A", kOld + "new\r\n"},
                    CutRow{"FirstMarkAmongTheLast128Bytes", kOld + "\x1A" + "pad\x1A", kOld + "new\r\n"},
                    CutRow{"MarkFurtherBackStays", kOld + "\x1A" + k200, kOld + "\x1A" + k200 + "new\r\n"},
                    // The window is exactly 128 bytes: a mark 128 bytes from the end is cut, 129 is not.
                    CutRow{"MarkAtTheWindowsFirstByte", "a\x1A" + std::string(127, 'y'), "anew\r\n"},
                    CutRow{"MarkJustOutsideTheWindow", "\x1A" + std::string(128, 'y'),
                           "\x1A" + std::string(128, 'y') + "new\r\n"},
                    CutRow{"FileOfOnlyTheMark", "\x1A", "new\r\n"}, CutRow{"EmptyFile", "", "new\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

struct OpenFailureRow {
  const char* name;
  // A function, not a ready path, because the rows are built before the test body runs and the
  // obstacle has to be created inside it.
  std::function<std::string()> makePath;  // sets up the failure, returns the master file's path
  friend void PrintTo(const OpenFailureRow& r, std::ostream* os) { *os << r.name; }
};

class BookMasterFileOpenFails : public testing::TestWithParam<OpenFailureRow> {};

TEST_P(BookMasterFileOpenFails, RaisesAndWritesNothing) {
  const std::string path = GetParam().makePath();
  // Constructed outside the EXPECT_THROW: the constructor must accept a bad path, and only Open
  // may raise.
  TBookMasterFile f(path);
  EXPECT_THROW(f.Open(), std::system_error);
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

TEST(BookMasterFile, FileHeldByAnotherWriterIsRefusedAndLeftAlone) {
  test::WriteBytes(MasterPath(), "old\r\n\x1A");
  int other = ::open(MasterPath().c_str(), O_RDWR);
  ASSERT_GE(other, 0);
  // flock locks belong to the open file description, so this second descriptor conflicts with
  // Open's even within one process.
  ASSERT_EQ(::flock(other, LOCK_EX), 0);
  TBookMasterFile f(MasterPath());
  // Open has to fail at once; waiting for the lock would hang, as this same thread holds it.
  EXPECT_THROW(f.Open(), std::system_error);
  ::close(other);
  // The mark is still there, so the refused Open cut nothing before it had the lock.
  EXPECT_EQ(test::ReadBytes(MasterPath()), "old\r\n\x1A");
}

TEST(BookMasterFile, OtherWritersAreKeptOutWhileItIsOpenAndLetInAfter) {
  TBookMasterFile f(MasterPath());
  f.Open();
  int other = ::open(MasterPath().c_str(), O_RDWR);
  ASSERT_GE(other, 0);
  // Without LOCK_NB this call would block forever on the lock f holds.
  EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(errno, EWOULDBLOCK);
  f.WriteLine("x");
  f.Close();
  // f is still alive here, so it is Close, not the destructor, that releases the lock.
  EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  ::close(other);
}

TEST(BookMasterFile, FullDiskRaisesOnWrite) {
  // On Linux this device opens normally but fails every write with ENOSPC.
  TBookMasterFile f("/dev/full");
  f.Open();
  // The error must surface in WriteLine itself, not be held back in a buffer until Close.
  EXPECT_THROW(f.WriteLine("x"), std::system_error);
  EXPECT_NO_THROW(f.Close());
}

}  // namespace
}  // namespace sorvik
