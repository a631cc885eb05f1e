// The ini files through the system's profile functions, and the cross-check with our own ini rules.
#include <gmock/gmock.h>
#include <windows.h>

#include <filesystem>

#include "../ini_cases.h"
#include "support/cp932.h"
#include "support/ini_file.h"
#include "test_env.h"

namespace sorvik {
namespace {

namespace fs = std::filesystem;
using test::Sj;

class ProfileFunctions : public testing::Test {
 protected:
  void SetUp() override { dir_ = test::MakeDir("profile"); }
  std::string File(const std::string& name) const { return (dir_ / name).string(); }
  fs::path dir_;
};

TEST_F(ProfileFunctions, NamesMatchWithoutRegardToLetterCase) {
  test::WriteBytes(dir_ / "Quirvo.ini", "[TSetup]\r\nTimeOut_Text=30\r\n");
  EXPECT_EQ(ReadProfileString(File("Quirvo.ini"), "tsetup", "TIMEOUT_TEXT", "d"), "30");
  WriteProfileString(File("Quirvo.ini"), "TSETUP", "timeout_text", "45");
  EXPECT_EQ(ReadProfileString(File("Quirvo.ini"), "TSetup", "TimeOut_Text", "d"), "45");
  EXPECT_EQ(test::ReadBytes(dir_ / "Quirvo.ini"), "[TSetup]\r\nTimeOut_Text=45\r\n") << "one entry, its spelling kept";
}

TEST_F(ProfileFunctions, MissingFileSectionOrKeyGivesTheFallbackUnchanged) {
  EXPECT_EQ(ReadProfileString(File("none.ini"), "S", "k", "fallback  "), "fallback  ");
  test::WriteBytes(dir_ / "a.ini", "[S]\r\nk=\r\n");
  EXPECT_EQ(ReadProfileString(File("a.ini"), "T", "k", "f"), "f");
  EXPECT_EQ(ReadProfileString(File("a.ini"), "S", "other", "f"), "f");
  EXPECT_EQ(ReadProfileString(File("a.ini"), "S", "k", "f"), "") << "an empty value is a value";
}

TEST_F(ProfileFunctions, WriteCreatesTheFileAndItsSection) {
  WriteProfileString(File("trc.ini"), "Setting", "count", "40");
  WriteProfileString(File("trc.ini"), "Setting", "Checked0", "True");
  EXPECT_EQ(ReadProfileString(File("trc.ini"), "Setting", "count", ""), "40");
  EXPECT_EQ(ReadProfileString(File("trc.ini"), "Setting", "Checked0", ""), "True");
}

TEST_F(ProfileFunctions, LongValueIsReadWhole) {
  const std::string value(5000, 'x');
  WriteProfileString(File("long.ini"), "S", "k", value);
  EXPECT_EQ(ReadProfileString(File("long.ini"), "S", "k", ""), value);
}

TEST_F(ProfileFunctions, RelativeNameIsTakenFromTheCurrentFolder) {
  fs::create_directories(dir_ / "host" / "plugin");
  test::WriteBytes(dir_ / "host" / "Quirvo.ini", "[TSetup]\r\nk=above\r\n");
  const fs::path before = fs::current_path();
  fs::current_path(dir_ / "host" / "plugin");
  EXPECT_EQ(ReadProfileString("../Quirvo.ini", "TSetup", "k", ""), "above");
  WriteProfileString("plain.ini", "S", "k", "v");
  fs::current_path(before);
  EXPECT_TRUE(fs::exists(dir_ / "host" / "plugin" / "plain.ini")) << "not in the Windows folder";
}

TEST_F(ProfileFunctions, ReadOnlyFileRaisesCannotWriteAndStaysAsItWas) {
  test::WriteBytes(dir_ / "ro.ini", "[S]\r\nk=1\r\n");
  const std::wstring path = (dir_ / "ro.ini").wstring();
  ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
  try {
    WriteProfileString(File("ro.ini"), "S", "k", "2");
    ADD_FAILURE() << "the write went through";
  } catch (const IniWriteError& e) {
    EXPECT_EQ(e.what(), File("ro.ini") + Sj(" に書き込めません"));
  }
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(test::ReadBytes(dir_ / "ro.ini"), "[S]\r\nk=1\r\n");
}

TEST_F(ProfileFunctions, FolderInPlaceOfTheFileRaisesCannotWrite) {
  const std::string path = test::DirectoryInPlaceOf(dir_, "trc.ini");
  EXPECT_THROW(WriteProfileString(path, "S", "k", "v"), IniWriteError);
}

// The cross-check: our ini rules (the Linux form) and the system's profile functions read the
// same value from each tricky file.
class ProfileFunctionsAgreeWithOurRules : public testing::TestWithParam<test::IniCase> {};

TEST_P(ProfileFunctionsAgreeWithOurRules, OnTheFile) {
  const test::IniCase& c = GetParam();
  if (c.needsJapaneseCodePage && GetACP() != 932) {
    GTEST_SKIP() << "the system's code page is " << GetACP() << ", not 932";
  }
  const fs::path file = test::MakeDir("cross") / "case.ini";
  test::WriteBytes(file, c.file);
  const std::string missing = "<missing>";
  const std::string system = ReadProfileString(file.string(), c.section, c.key, missing);
  EXPECT_EQ(system, c.expected.value_or(missing)) << "the profile functions";
  EXPECT_EQ(FindProfileValue(c.file, c.section, c.key).value_or(missing), system) << "our rules";
}

INSTANTIATE_TEST_SUITE_P(Files, ProfileFunctionsAgreeWithOurRules, testing::ValuesIn(test::IniCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sorvik
