// A file made new never opens what is already under its name: a file, a link, a link to nowhere.
#include <gmock/gmock.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "support/files/file_error.h"
#include "support/files/file_primitives.h"
#include "support/files/unique_file.h"
#include "test_env.h"

namespace sorvik {
namespace {

namespace fs = std::filesystem;

// Compared byte for byte after each attempt, to show that nothing was written through a link.
const std::string kVictim = "\"precious\",1\r\n";

struct InTheWayRow {
  const char* name;
  // Puts something at `at` (the victim beside it already holds kVictim); false where it cannot.
  std::function<bool(const fs::path& victim, const fs::path& at)> plant;
  bool aFileOfItsOwn = false;  // a file with this one name, nobody else's
  friend void PrintTo(const InTheWayRow& r, std::ostream* os) { *os << r.name; }
};

const InTheWayRow kInTheWay[] = {
    {"File",
     [](const fs::path&, const fs::path& at) {
       test::WriteBytes(at, "left by another");
       return true;
     },
     true},
    {"SymbolicLink",
     [](const fs::path& victim, const fs::path& at) { return test::MakeLink(test::TLinkKind::Symbolic, victim, at); }},
    {"SymbolicLinkToNowhere",
     [](const fs::path& victim, const fs::path& at) {
       return test::MakeLink(test::TLinkKind::Symbolic, victim.parent_path() / "nowhere", at);
     }},
    {"HardLink",
     [](const fs::path& victim, const fs::path& at) { return test::MakeLink(test::TLinkKind::Hard, victim, at); }},
};

class SomethingInTheWay : public testing::TestWithParam<InTheWayRow> {
 protected:
  void SetUp() override {
    dir_ = test::MakeDir("new-file");
    victim_ = dir_ / "QuirvoMas.csv";
    at_ = dir_ / "page.html";
    // The victim must exist before planting, since a hard link can only be made to an existing
    // file.
    test::WriteBytes(victim_, kVictim);
    // A skip in SetUp also keeps the test body from running.
    if (!GetParam().plant(victim_, at_)) GTEST_SKIP() << "no such link on this system";
  }
  fs::path dir_, victim_, at_;
};

TEST_P(SomethingInTheWay, MakesTheNewFileFailAndTouchesNothing) {
  try {
    TFileHandle file(at_.string(), TOpenMode::CreateNew);
    ADD_FAILURE() << "opened what was there";
  } catch (const EFileError& e) {
    EXPECT_EQ(e.code().value(), EEXIST);
    EXPECT_EQ(e.Action(), TFileAction::Create);
  }
  EXPECT_EQ(test::ReadBytes(victim_), kVictim);
  EXPECT_FALSE(fs::exists(dir_ / "nowhere")) << "a link to nowhere is not followed to make its target";
}

TEST_P(SomethingInTheWay, UniqueNameGoesBesideIt) {
  std::string name;
  TFileHandle file = CreateUniqueFile(at_.string(), name);
  EXPECT_EQ(name.substr(0, at_.string().size() + 1), at_.string() + ".");
  EXPECT_EQ(name.size(), at_.string().size() + 7);
  file.Write("new");
  // Closed before the reading back, so that the finished file is compared.
  file.Close();
  EXPECT_EQ(test::ReadBytes(name), "new");
  EXPECT_EQ(test::ReadBytes(victim_), kVictim);
}

// The run record's journal is appended to only as the file its replacement just put there: a
// link planted at its name since is refused, never written through, and nothing is created.
TEST_P(SomethingInTheWay, TheJournalAppendOpensOnlyAFileOfItsOwn) {
  try {
    TFileHandle file(at_.string(), TOpenMode::Journal);
    EXPECT_TRUE(GetParam().aFileOfItsOwn) << "opened through a link";
    file.Write("+entry");
    file.Close();
    EXPECT_EQ(test::ReadBytes(at_), "left by another+entry");
  } catch (const EFileError& e) {
    EXPECT_FALSE(GetParam().aFileOfItsOwn) << e.what();
  }
  EXPECT_EQ(test::ReadBytes(victim_), kVictim);
  EXPECT_FALSE(fs::exists(dir_ / "nowhere")) << "a link to nowhere is not followed to make its target";
}

TEST(JournalAppend, NeverCreatesTheFile) {
  const fs::path at = test::MakeDir("journal") / "sorvik.resume";
  EXPECT_THROW(TFileHandle(at.string(), TOpenMode::Journal), EFileError);
  EXPECT_FALSE(fs::exists(at));
}

INSTANTIATE_TEST_SUITE_P(Rows, SomethingInTheWay, testing::ValuesIn(kInTheWay),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sorvik
