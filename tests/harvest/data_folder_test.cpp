// The data folder a run uses, from the host's "DataDir_Text": where its files land on each platform.
#include "harvest/data_folder.h"

#include <gmock/gmock.h>

#include "support/files/file_names.h"
#include "support/files/path_join.h"
#include "test_env.h"

namespace sorvik {
namespace {

using test::Sj;

struct SettingRow {
  const char* name;
  const char* setting;  // UTF-8, given to the reader as the host writes it, in code page 932
  const char* linux;    // the log's path, as the file system names it (UTF-8)
  const char* windows;  // the log's path, UTF-8 here, code page 932 when compared
  friend void PrintTo(const SettingRow& r, std::ostream* os) { *os << r.name; }
};

constexpr const char* kLinuxExecutableDir = "/opt/q/plugin/";
constexpr const char* kWindowsExecutableDir = "C:\\Q\\plugin\\";

class DataFolderSetting : public testing::TestWithParam<SettingRow> {};

// The log and every other file of the data folder are joined to the same folder, so checking the
// log's path shows where the saved index, the record and the lock go as well.
TEST_P(DataFolderSetting, PutsTheLogAndTheOldFolderInOnePlace) {
  const SettingRow& r = GetParam();
  const bool windows = kPathSeparator == '\\';
  const std::string folder =
      DataFolderFromSetting(Sj(r.setting), windows ? kWindowsExecutableDir : kLinuxExecutableDir);
  const std::string expected = windows ? Sj(r.windows) : std::string(r.linux);
  EXPECT_EQ(JoinPath(folder, kLogFile), expected);
  EXPECT_EQ(JoinPath(folder, kRunLockFile),
            expected.substr(0, expected.size() - 10) + (windows ? "old\\sorvik.lock" : "old/sorvik.lock"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DataFolderSetting,
    testing::Values(
        SettingRow{"NoSettingIsTheHostsFolder", "", "/opt/q/plugin/../Quirvo.log", "C:\\Q\\plugin\\..\\Quirvo.log"},
        SettingRow{"AbsoluteWithItsSeparator", "/srv/books/", "/srv/books/Quirvo.log", "/srv/books\\Quirvo.log"},
        // Once the saved index, the record and the lock went under the current folder while the
        // log went under the executable's: two starts from two folders were two data folders.
        SettingRow{"RelativeIsFromTheExecutablesFolderLikeTheLog", "data", "/opt/q/plugin/data/Quirvo.log",
                   "C:\\Q\\plugin\\data\\Quirvo.log"},
        // "D:" alone is the current folder of drive D, wherever that is.
        SettingRow{"ADrivesRoot", "D:\\", "/opt/q/plugin/D:\\/Quirvo.log", "D:\\Quirvo.log"},
        // The host writes code page 932; Linux names the folder in UTF-8.
        SettingRow{"JapaneseFolder", "/srv/蔵書", "/srv/蔵書/Quirvo.log", "/srv/蔵書\\Quirvo.log"}),
    [](const auto& info) { return std::string(info.param.name); });

struct LeftoverRow {
  const char* name;
  const char* entry;  // in the data folder's "old" folder
  bool folder;        // made as a folder, not a file
  bool removed;
  friend void PrintTo(const LeftoverRow& r, std::ostream* os) { *os << r.name; }
};

class LeftoverTemporary : public testing::TestWithParam<LeftoverRow> {};

TEST_P(LeftoverTemporary, IsRemovedOnlyWhenItIsPlainlyAReplacementsNewFile) {
  const LeftoverRow& r = GetParam();
  const std::filesystem::path old = test::MakeDir(std::string("leftover-") + r.name) / "old";
  std::filesystem::create_directories(old);
  for (const char* own : {"sorvik.html", "sorvik.resume", "sorvik.lock"}) test::WriteBytes(old / own, own);
  if (r.folder) {
    std::filesystem::create_directory(old / r.entry);
  } else {
    test::WriteBytes(old / r.entry, "x");
  }

  RemoveLeftoverTemporaries(old.parent_path().string());

  EXPECT_EQ(std::filesystem::exists(old / r.entry), !r.removed);
  for (const char* own : {"sorvik.html", "sorvik.resume", "sorvik.lock"}) EXPECT_EQ(test::ReadBytes(old / own), own);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LeftoverTemporary,
    testing::Values(LeftoverRow{"TheRecordsNewFile", "sorvik.resume.k3Xq9a", false, true},
                    LeftoverRow{"TheSavedIndexsNewFile", "sorvik.html.Zz09ab", false, true},
                    LeftoverRow{"TheIssueMarksNewFile", "sorvik.issue.Qw3rty", false, true},
                    LeftoverRow{"AUsersCopyWithALongerEnding", "sorvik.resume.backup1", false, false},
                    LeftoverRow{"AUsersCopyWithAShorterEnding", "sorvik.html.bak", false, false},
                    LeftoverRow{"AnEndingWithOtherCharacters", "sorvik.resume.k3-q9a", false, false},
                    LeftoverRow{"BesideAnotherFile", "sorvik.lock.k3Xq9a", false, false},
                    LeftoverRow{"AFolderOfThatName", "sorvik.resume.k3Xq9a", true, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sorvik
