// The ini files on Windows: what the system's profile functions read back of ours, and what only Windows has.
#include <gmock/gmock.h>

#include <filesystem>

#include "../ini_cases.h"
#include "file_identity.h"
#include "support/platform/win32/windows_api.h"
#include "support/settings/ini_file.h"
#include "support/text/cp932.h"
#include "test_env.h"

namespace sorvik {
namespace {

namespace fs = std::filesystem;
using test::Sj;

class ProfileFunctions : public testing::Test {
 protected:
  void SetUp() override { dir_ = test::MakeDir("profile"); }
  // The form of the name handed to the profile calls. The tests use dir_ itself when they write or
  // check the raw bytes.
  std::string File(const std::string& name) const { return (dir_ / name).string(); }
  fs::path dir_;
};

TEST_F(ProfileFunctions, NamesMatchWithoutRegardToLetterCase) {
  test::WriteBytes(dir_ / "Quirvo.ini", "[TSetup]\r\nTimeOut_Text=30\r\n");
  EXPECT_EQ(ReadProfileString(File("Quirvo.ini"), "tsetup", "TIMEOUT_TEXT", "d"), "30");
  // The entry is found under a third spelling and only its value changes, from 30 to 45. A match
  // that minded letter case would add a second section or key instead.
  WriteProfileString(File("Quirvo.ini"), "TSETUP", "timeout_text", "45");
  EXPECT_EQ(ReadProfileString(File("Quirvo.ini"), "TSetup", "TimeOut_Text", "d"), "45");
  EXPECT_EQ(test::ReadBytes(dir_ / "Quirvo.ini"), "[TSetup]\r\nTimeOut_Text=45\r\n") << "one entry, its spelling kept";
}

TEST_F(ProfileFunctions, MissingFileSectionOrKeyGivesTheFallbackUnchanged) {
  // The two trailing spaces matter: the system's profile function strips trailing blanks from the
  // default it is given, so a fallback passed through it would come back shorter.
  EXPECT_EQ(ReadProfileString(File("none.ini"), "S", "k", "fallback  "), "fallback  ");
  test::WriteBytes(dir_ / "a.ini", "[S]\r\nk=\r\n");
  EXPECT_EQ(ReadProfileString(File("a.ini"), "T", "k", "f"), "f");
  EXPECT_EQ(ReadProfileString(File("a.ini"), "S", "other", "f"), "f");
  EXPECT_EQ(ReadProfileString(File("a.ini"), "S", "k", "f"), "") << "an empty value is a value";
}

// Several entries at once, as the ticks of the categories are kept: one new file takes the old
// one's place with all of them set and every other byte as it was.
TEST_F(ProfileFunctions, EntriesAreWrittenInOneReplacementKeepingTheRest) {
  // The text is chosen to catch careless edits: a count in another section that must stay 7,
  // blanks around an equals sign, a comment at the top, and an empty line before the last section.
  const std::string before =
      "; ticks\r\n[Other]\r\ncount=7\r\n[Setting]\r\nCOUNT = 3\r\nChecked0=True\r\n\r\n[Last]\r\nk=v\r\n";
  test::WriteBytes(dir_ / "trc.ini", before);
  const auto identity = test::FileIdentity(dir_ / "trc.ini");
  // All names differ from the file in case or are new. "count" finds COUNT and gives "COUNT = 40"
  // with its blanks kept, and "checked0" changes Checked0. Checked1 is not there yet, so it is
  // added after the section's last entry, ahead of the empty line, in the caller's spelling.
  WriteProfileStrings(File("trc.ini"), "setting", {{"count", "40"}, {"Checked1", "False"}, {"checked0", "False"}});
  EXPECT_NE(test::FileIdentity(dir_ / "trc.ini"), identity) << "replaced whole, not rewritten in place";
  EXPECT_EQ(test::ReadBytes(dir_ / "trc.ini"),
            "; ticks\r\n[Other]\r\ncount=7\r\n[Setting]\r\nCOUNT = 40\r\nChecked0=False\r\nChecked1=False\r\n\r\n"
            "[Last]\r\nk=v\r\n");
  // Counts whatever is in the folder, so it relies on the folder starting empty. A temporary file
  // left by the replacement would make it 2.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1) << "nothing left beside it";
  const TProfileSection section = ReadProfileSection(File("trc.ini"), "SETTING");
  EXPECT_EQ(section.Value("count"), "40");
  EXPECT_EQ(section.Value("Checked1"), "False");
  // The key k exists only in [Last], so a section read must stop at the next heading.
  EXPECT_EQ(section.Value("k"), std::nullopt);
  EXPECT_EQ(ReadProfileString(File("trc.ini"), "Setting", "Checked0", ""), "False") << "the system reads it back";
  EXPECT_EQ(ReadProfileString(File("trc.ini"), "Other", "count", ""), "7");
  // A missing file reads as a section without entries, not as an error.
  EXPECT_EQ(ReadProfileSection(File("none.ini"), "Setting").Value("count"), std::nullopt);
}

TEST_F(ProfileFunctions, LongValueIsReadWhole) {
  // Long enough to be cut by a reader that uses a small fixed buffer and does not try again with a
  // larger one.
  const std::string value(5000, 'x');
  WriteProfileString(File("long.ini"), "S", "k", value);
  EXPECT_EQ(ReadProfileString(File("long.ini"), "S", "k", ""), value);
}

TEST_F(ProfileFunctions, RelativeNameIsTakenFromTheCurrentFolder) {
  fs::create_directories(dir_ / "host" / "plugin");
  test::WriteBytes(dir_ / "host" / "Quirvo.ini", "[TSetup]\r\nk=above\r\n");
  const fs::path before = fs::current_path();
  // The current folder belongs to the whole process, so it is put back before the check. From here
  // "../Quirvo.ini" leads to host/Quirvo.ini, and the bare name plain.ini must land in
  // host/plugin.
  fs::current_path(dir_ / "host" / "plugin");
  EXPECT_EQ(ReadProfileString("../Quirvo.ini", "TSetup", "k", ""), "above");
  WriteProfileString("plain.ini", "S", "k", "v");
  fs::current_path(before);
  EXPECT_TRUE(fs::exists(dir_ / "host" / "plugin" / "plain.ini")) << "not in the Windows folder";
}

TEST_F(ProfileFunctions, ReadOnlyFileRaisesCannotWriteAndStaysAsItWas) {
  test::WriteBytes(dir_ / "ro.ini", "[S]\r\nk=1\r\n");
  const std::wstring path = (dir_ / "ro.ini").wstring();
  // Without the attribute the writes would succeed and the test would show nothing, so a failure
  // here stops it.
  ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
  // Caught by hand rather than with EXPECT_THROW because the message is checked too: the file's
  // name as the caller gave it, followed by the Japanese text in code page 932.
  try {
    WriteProfileString(File("ro.ini"), "S", "k", "2");
    ADD_FAILURE() << "the write went through";
  } catch (const IniWriteError& e) {
    EXPECT_EQ(e.what(), File("ro.ini") + Sj(" に書き込めません"));
  }
  EXPECT_THROW(WriteProfileStrings(File("ro.ini"), "S", {{"k", "2"}, {"j", "3"}}), IniWriteError);
  // The attribute is taken off again, since Windows refuses to delete a read-only file and a later
  // clean-up of the folder would fail.
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(test::ReadBytes(dir_ / "ro.ini"), "[S]\r\nk=1\r\n");
}

// The cross-check: our ini rules and the system's own profile function read the same value from
// each tricky file.
class ProfileFunctionsAgreeWithOurRules : public testing::TestWithParam<test::IniCase> {};

// The system's reading, in the system's code page, as the host application reads the file.
std::string SystemProfileString(const fs::path& file, const std::string& section, const std::string& key,
                                const std::string& fallback) {
  // Room for 65536 characters, the closing null included. The call returns the number of
  // characters copied without that null, so the resize below leaves just the value; a longer value
  // would arrive cut.
  std::string buffer(1 << 16, '\0');
  const DWORD n = GetPrivateProfileStringA(section.c_str(), key.c_str(), fallback.c_str(), buffer.data(),
                                           static_cast<DWORD>(buffer.size()), file.string().c_str());
  buffer.resize(n);
  return buffer;
}

TEST_P(ProfileFunctionsAgreeWithOurRules, OnTheFile) {
  const test::IniCase& c = GetParam();
  // The system call converts the file's bytes by the system's code page. Under another one,
  // Japanese bytes would be read differently and the comparison would say nothing about our rules.
  if (c.needsJapaneseCodePage && GetACP() != 932) {
    GTEST_SKIP() << "the system's code page is " << GetACP() << ", not 932";
  }
  const fs::path file = test::MakeDir("cross") / "case.ini";
  test::WriteBytes(file, c.file);
  // Used as the fallback so that an absent key and an empty value stay distinct: "k=" gives "", no
  // k gives "<missing>". No case may have this text as its real value.
  const std::string missing = "<missing>";
  const std::string system = SystemProfileString(file, c.section, c.key, missing);
  EXPECT_EQ(system, c.expected.value_or(missing)) << "the profile functions";
  // Compared with the system's answer, not the case's expected value, so a failure tells whether
  // the case table or our own reading is off.
  EXPECT_EQ(ReadProfileString(file.string(), c.section, c.key, missing), system) << "our rules";
  EXPECT_EQ(ReadProfileSection(file.string(), c.section).Value(c.key).value_or(missing), system) << "the section";
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Files, ProfileFunctionsAgreeWithOurRules, testing::ValuesIn(test::IniCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sorvik
