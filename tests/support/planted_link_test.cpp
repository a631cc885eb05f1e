// Files made to replace others never write through a link another program planted beside them.
#include <gmock/gmock.h>

#include <filesystem>
#include <functional>
#include <string>

#include "support/files/durable_file.h"
#include "support/files/files.h"
#include "support/settings/ini_file.h"
#include "test_env.h"

namespace sorvik {
namespace {

namespace fs = std::filesystem;

const std::string kVictim = "\"precious\",1\r\n";

struct ReplacementRow {
  const char* name;
  const char* target;  // the file replaced, in the data folder
  std::function<bool(const fs::path& dir, const std::string& target)> replace;
  std::string expected;  // what the target then holds
  friend void PrintTo(const ReplacementRow& r, std::ostream* os) { *os << r.name; }
};

const ReplacementRow kReplacements[] = {
    {"RecordReplacedWhole", "sorvik.resume",
     [](const fs::path&, const std::string& target) { return ReplaceFileWhole(target, "record"); }, "record"},
    {"IndexReplacedByACopy", "sorvik.html",
     [](const fs::path& dir, const std::string& target) {
       test::WriteBytes(dir / "Temp.Html", "index");
       return ReplaceWithCopy((dir / "Temp.Html").string(), target);
     },
     "index"},
    {"IniReplacedWithOneEntrySet", "trc.ini",
     [](const fs::path&, const std::string& target) {
       WriteProfileString(target, "Setting", "count", "40");
       return true;
     },
     "[Setting]\r\ncount=40\r\n"},
};

class PlantedLink : public testing::TestWithParam<std::tuple<ReplacementRow, test::TLinkKind>> {};

// The temporary file beside the target once had a fixed name (the target's own followed by
// ".part"), opened with truncation: a link planted there led the bytes into the master file.
TEST_P(PlantedLink, AtTheOldFixedTemporaryNameLeavesItsTargetByteForByte) {
  const auto& [row, kind] = GetParam();
  const fs::path dir = test::MakeDir(row.name);
  const fs::path victim = dir / "QuirvoMas.csv";
  test::WriteBytes(victim, kVictim);
  const std::string target = (dir / row.target).string();
  if (!test::MakeLink(kind, victim, target + ".part")) GTEST_SKIP() << "no such link on this system";

  ASSERT_TRUE(row.replace(dir, target));

  EXPECT_EQ(test::ReadBytes(victim), kVictim);
  EXPECT_EQ(test::ReadBytes(target), row.expected);
  EXPECT_EQ(test::ReadBytes(target + ".part"), kVictim) << "the planted link is left as it was";
}

INSTANTIATE_TEST_SUITE_P(Rows, PlantedLink,
                         testing::Combine(testing::ValuesIn(kReplacements),
                                          testing::Values(test::TLinkKind::Symbolic, test::TLinkKind::Hard)),
                         [](const auto& info) {
                           const bool symbolic = std::get<1>(info.param) == test::TLinkKind::Symbolic;
                           return std::string(std::get<0>(info.param).name) + (symbolic ? "Symbolic" : "Hard");
                         });

// The user's own link to the data folder is theirs to keep: a replacement goes through it.
TEST(PlantedLink, LinkTheUserMadeToTheDataFolderStillWorks) {
  const fs::path real = test::MakeDir("real-data");
  const fs::path data = test::TestDir() / "data-link";
  std::error_code error;
  fs::create_directory_symlink(real, data, error);
  if (error) GTEST_SKIP() << "no symbolic links on this system";
  const std::string record = (data / "sorvik.resume").string();
  ASSERT_TRUE(ReplaceFileWhole(record, "first"));
  ASSERT_TRUE(ReplaceFileWhole(record, "second"));
  EXPECT_EQ(test::ReadBytes(real / "sorvik.resume"), "second");
  EXPECT_EQ(std::distance(fs::directory_iterator(real), fs::directory_iterator()), 1) << "nothing left beside it";
}

}  // namespace
}  // namespace sorvik
