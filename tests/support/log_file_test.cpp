// The log file: its five kinds of line byte for byte, the name rules, and switching off on failure.
#include "support/log/log_file.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <system_error>

#include "support/version/version_block.h"
#include "test_env.h"

namespace sorvik {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::Sj;
using test::WriteBytes;

TEST(LogLines, StartBlockHoldsDateTimeAndVersion) {
  // Each date and time part is padded to two digits, so month 3 and hour 7 come out as 03 and 07.
  EXPECT_EQ(StartBlock({2027, 3, 5, 7, 8, 9}, "1.0.0.0"), "--- START ---\t2027-03-05 07:08:09\r\nVersion 1.0.0.0\r\n");
  // An empty version still leaves the line in place, with the blank after the word Version kept.
  EXPECT_EQ(StartBlock({2027, 12, 31, 23, 59, 59}, ""), "--- START ---\t2027-12-31 23:59:59\r\nVersion \r\n");
}

TEST(LogLines, EndLineTakesDateAndTimeFromTheirOwnReadings) {
  // The two readings straddle midnight: the date is the first's, the time the second's.
  EXPECT_EQ(EndLine({2027, 3, 5, 23, 59, 59}, {2027, 3, 6, 0, 0, 0}), "--- END ---\t2027-03-05\t00:00:00\r\n");
}

TEST(LogLines, MessageAndErrorLines) {
  // The message bytes pass through unchanged, double-byte text included; only the line end is
  // added.
  EXPECT_EQ(MessageLine(Sj("図書館流通センター")), Sj("図書館流通センター") + "\r\n");
  EXPECT_EQ(ErrorLine("/home/u/data/Quirvo.log", "abc"), "Quirvo.log: abc (C.ERROR)\r\n");
  // A name without any separator is used whole; the row above shows that otherwise only the part
  // after the last slash appears.
  EXPECT_EQ(ErrorLine("bare.log", "abc"), "bare.log: abc (C.ERROR)\r\n");
}

struct NameRow {
  const char* name;
  std::string logFileName;
  std::string expected;
  // GoogleTest finds this by argument-dependent lookup and prints the row's name in failure
  // messages instead of its raw bytes.
  friend void PrintTo(const NameRow& r, std::ostream* os) { *os << r.name; }
};

class LogFileNameRule : public testing::TestWithParam<NameRow> {};

TEST_P(LogFileNameRule, RelativeNamesHangBelowTheProgramsFolder) {
  EXPECT_EQ(ResolveLogFileName(GetParam().logFileName, "/opt/quirvo/plugin/"), GetParam().expected);
}

// The folder is put in front exactly as given, so it must end in a slash, and "../" stays in the
// result unresolved. Blanks are not trimmed: " /data/q.log" begins with a blank, not a slash, and
// so counts as relative.
INSTANTIATE_TEST_SUITE_P(
    Rows, LogFileNameRule,
    testing::Values(NameRow{"BareName", "x.log", "/opt/quirvo/plugin/x.log"},
                    NameRow{"RelativeWithFolder", "../Quirvo.log", "/opt/quirvo/plugin/../Quirvo.log"},
                    NameRow{"Absolute", "/data/Quirvo.log", "/data/Quirvo.log"},
                    NameRow{"LeadingBlankMakesItRelative", " /data/q.log", "/opt/quirvo/plugin/ /data/q.log"}),
    [](const auto& info) { return info.param.name; });

// A log whose clock starts at a fixed moment and moves one second per reading, and whose program
// file carries the version "1.0.0.0".
class LogFileOnDisk : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::MakeDir("log");
    fs::create_directory(dir_ / "plugin");
    // The program lies one level below dir_, so relative log names land in plugin while LogPath()
    // lies outside it.
    program_ = (dir_ / "plugin" / "Sorvik").string();
    // The program file needs some content first, because the version block is then appended to it.
    WriteBytes(program_, "program bytes");
    AppendVersionBlock(program_, {{"\\VarFileInfo\\Translation", "\x11\x04\xA4\x03"},
                                  {"\\StringFileInfo\\041103A4\\FileVersion", "1.0.0.0"}});
  }

  // An empty argument selects the fixture's program. The clock captures this, so a log made here
  // must not outlive the fixture.
  TLogFile MakeLog(std::string program = {}) {
    return TLogFile([this] { return LogClockReading{2027, 3, 5, 6, 16, seconds_++}; },
                    program.empty() ? program_ : program);
  }

  std::string LogPath() const { return (dir_ / "Quirvo.log").string(); }

  fs::path dir_;
  std::string program_;
  // Seconds of the next reading. Switching on takes one reading and switching off takes two, while
  // messages take none: a plain session starts at 40 and its end line shows 42.
  int seconds_ = 40;
};

TEST_F(LogFileOnDisk, WholeSessionByteForByte) {
  {
    TLogFile log = MakeLog();
    log.LogFileName = LogPath();
    log.SetActive(true);
    EXPECT_TRUE(log.WriteLog("abc", false));
    EXPECT_TRUE(log.WriteLog(Sj("図書館流通センター失敗."), true));
    log.SetActive(false);
    EXPECT_FALSE(log.Active());
  }
  EXPECT_EQ(ReadBytes(LogPath()),
            "--- START ---\t2027-03-05 06:16:40\r\n"
            "Version 1.0.0.0\r\n"
            "abc\r\n"
            "Quirvo.log: " +
                Sj("図書館流通センター失敗.") +
                " (C.ERROR)\r\n"
                "--- END ---\t2027-03-05\t06:16:42\r\n");
}

// The inner scope destroys the log while it is still on, before the file is read. The end line
// takes readings 41 and 42, just as an explicit switch-off would.
TEST_F(LogFileOnDisk, DestructionWritesTheEndLine) {
  {
    TLogFile log = MakeLog();
    log.LogFileName = LogPath();
    log.SetActive(true);
  }
  EXPECT_THAT(ReadBytes(LogPath()), testing::EndsWith("Version 1.0.0.0\r\n--- END ---\t2027-03-05\t06:16:42\r\n"));
}

TEST_F(LogFileOnDisk, OffLogTouchesNothing) {
  TLogFile log = MakeLog();
  log.LogFileName = LogPath();
  EXPECT_FALSE(log.WriteLog("abc", false));
  // Switching off a log that was never on must not write an end line, which would create the file.
  log.SetActive(false);
  EXPECT_FALSE(fs::exists(LogPath()));
}

TEST_F(LogFileOnDisk, BlankNameNeverWrites) {
  {
    TLogFile log = MakeLog();
    // Blanks and a tab together still count as no name; they must not be joined to the program's
    // folder as if they were a file name.
    log.LogFileName = "  \t ";
    log.SetActive(true);
    EXPECT_FALSE(log.WriteLog("abc", false));
  }
  // The one entry is the program itself; a log file made from the blank name would be a second.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "plugin"), fs::directory_iterator()), 1);
}

TEST_F(LogFileOnDisk, RelativeNameBecomesFullAtSwitchOn) {
  TLogFile log = MakeLog();
  log.LogFileName = "x.log";
  log.SetActive(true);
  // Switching on writes the resolved path back into the public field, so callers read the full
  // name from then on.
  EXPECT_EQ(log.LogFileName, (dir_ / "plugin" / "x.log").string());
  EXPECT_TRUE(fs::exists(dir_ / "plugin" / "x.log"));
}

// A data folder missing two levels down is made whole: the run's lines need it.
TEST_F(LogFileOnDisk, MissingFolderIsCreatedWithItsParents) {
  TLogFile log = MakeLog();
  log.LogFileName = (dir_ / "host" / "data" / "Quirvo.log").string();
  log.SetActive(true);
  EXPECT_TRUE(log.Active());
  EXPECT_THAT(ReadBytes(dir_ / "host" / "data" / "Quirvo.log"), testing::StartsWith("--- START ---"));
}

TEST_F(LogFileOnDisk, SwitchingOnAppendsToWhatIsThere) {
  WriteBytes(LogPath(), "earlier run\r\n");
  TLogFile log = MakeLog();
  log.LogFileName = LogPath();
  log.SetActive(true);
  EXPECT_EQ(ReadBytes(LogPath()), "earlier run\r\n--- START ---\t2027-03-05 06:16:40\r\nVersion 1.0.0.0\r\n");
}

// Switching on again is not ignored: it writes a second start block with no end line between.
// Switching off works only once, because the log is then off. The readings are 40 and 41 for the
// starts, then 42 and 43 for the end line.
TEST_F(LogFileOnDisk, OnTwiceTwoStartBlocksOffTwiceOneEndLine) {
  TLogFile log = MakeLog();
  log.LogFileName = LogPath();
  log.SetActive(true);
  log.SetActive(true);
  log.SetActive(false);
  log.SetActive(false);
  EXPECT_EQ(ReadBytes(LogPath()),
            "--- START ---\t2027-03-05 06:16:40\r\nVersion 1.0.0.0\r\n"
            "--- START ---\t2027-03-05 06:16:41\r\nVersion 1.0.0.0\r\n"
            "--- END ---\t2027-03-05\t06:16:43\r\n");
}

TEST_F(LogFileOnDisk, ProgramWithoutVersionInformationGivesBareVersionLine) {
  // A program file with no version block must not stop the log; the version simply reads as empty.
  WriteBytes(dir_ / "plain-program", "no block");
  TLogFile log = MakeLog((dir_ / "plain-program").string());
  log.LogFileName = LogPath();
  log.SetActive(true);
  EXPECT_EQ(ReadBytes(LogPath()), "--- START ---\t2027-03-05 06:16:40\r\nVersion \r\n");
}

struct StartFailureRow {
  const char* name;
  // Takes the test's folder, sets up the obstacle there and returns a log name that cannot be
  // written.
  std::function<std::string(const fs::path& dir)> prepare;  // returns the log file name
  friend void PrintTo(const StartFailureRow& r, std::ostream* os) { *os << r.name; }
};

// LogFileOnDisk already derives from testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class LogStartFailure : public LogFileOnDisk, public testing::WithParamInterface<StartFailureRow> {};

TEST_P(LogStartFailure, LogSwitchesItselfOffQuietly) {
  // The obstacle is made here and not in the table, since the rows are built before SetUp has
  // created dir_.
  const std::string name = GetParam().prepare(dir_);
  // On Linux this device can be opened but refuses every write for lack of space, so the row
  // covers a failure after opening. Hosts without it skip the row.
  if (name == "/dev/full" && !fs::exists(name)) GTEST_SKIP() << "no /dev/full here";
  {
    TLogFile log = MakeLog();
    log.LogFileName = name;
    EXPECT_NO_THROW(log.SetActive(true));
    EXPECT_FALSE(log.Active());
    EXPECT_FALSE(log.WriteLog("abc", false));
  }
  // The failed start used the single reading 40. An end line would have taken two more and left
  // 43.
  EXPECT_EQ(seconds_, 41) << "no end line was attempted at destruction";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LogStartFailure,
    testing::Values(StartFailureRow{"DirectoryWhereTheFileShouldBe",
                                    [](const fs::path& d) { return test::DirectoryInPlaceOf(d, "Quirvo.log"); }},
                    StartFailureRow{"PathBelowARegularFile",
                                    [](const fs::path& d) { return test::PathBelowARegularFile(d, "Quirvo.log"); }},
                    StartFailureRow{
                        "FolderBelowARegularFile",
                        [](const fs::path& d) { return test::PathBelowARegularFile(d, "data/Quirvo.log"); }},
                    StartFailureRow{"FullDisk", [](const fs::path&) { return "/dev/full"; }}),
    [](const auto& info) { return info.param.name; });

// The log is held by a pointer so that its destruction can be triggered and checked inside the
// test.
TEST_F(LogFileOnDisk, LaterWriteFailureRaisesButDestructionStaysQuiet) {
  auto log = std::make_unique<TLogFile>([this] { return LogClockReading{2027, 3, 5, 6, 16, seconds_++}; }, program_);
  log->LogFileName = LogPath();
  log->SetActive(true);
  // The file turns into something that cannot be appended to while the log is on.
  fs::remove(LogPath());
  // A directory under the log's name makes appending fail even for a user with full rights.
  fs::create_directory(LogPath());
  EXPECT_THROW(log->WriteLog("abc", true), std::system_error);
  // Unlike a failed start, a failure once the log is on reaches the caller, for messages and for
  // the end line alike.
  EXPECT_THROW(log->SetActive(false), std::system_error);
  // The failed switch-off leaves the log on, so the destructor still meets an active log and has
  // to keep any failure to itself.
  EXPECT_TRUE(log->Active());
  EXPECT_NO_THROW(log.reset());
  EXPECT_TRUE(fs::is_empty(LogPath()));
}

}  // namespace
}  // namespace sorvik
