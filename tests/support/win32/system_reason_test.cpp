// The reason after a failure on Windows: the system's own message, in the user's language where code page 932 holds it.
#include <gmock/gmock.h>
#include <string.h>

#include <filesystem>

#include "support/files/file_error.h"
#include "support/files/file_primitives.h"
#include "support/files/reason_text.h"
#include "support/platform/win32/win32_text.h"
#include "support/text/cp932.h"
#include "test_env.h"

namespace sorvik {
namespace {

using testing::HasSubstr;
using testing::Not;

std::string ReasonOf(const std::string& text) { return text.substr(text.rfind(": ") + 2); }

bool HasDoubleByte(const std::string& text) {
  for (char c : text) {
    if (IsLeadByte(c)) return true;
  }
  return false;
}

// The suite runs once as on an English Windows and once as on a Japanese one.
bool JapaneseWindows() { return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE; }

TEST(SystemReason, AFailedCallIsToldInTheSystemsOwnWordsInTheUsersLanguage) {
  const std::string missing = (test::MakeDir("reason") / "no-folder" / "trc.ini").string();
  try {
    TFileHandle file(missing, TOpenMode::Read);
    ADD_FAILURE() << "opened a file in a missing folder";
  } catch (const EFileError& e) {
    EXPECT_EQ(e.SystemCode(), static_cast<std::uint32_t>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(e.code().value(), ENOENT);
    const std::string reason = ReasonOf(e.what());
    EXPECT_THAT(reason, Not(HasSubstr(strerror(ENOENT)))) << "the C runtime's text";
    EXPECT_THAT(reason, Not(HasSubstr("\n")));
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(HasDoubleByte(reason), JapaneseWindows()) << reason;
  }
}

TEST(SystemReason, AFailureKnownByItsErrnoNumberIsToldByTheErrorThatStandsForIt) {
  const std::string full = EFileError(ENOSPC, TFileAction::Write, "C:\\Quirvo\\QuirvoMas.csv").what();
  EXPECT_THAT(ReasonOf(full), Not(HasSubstr(strerror(ENOSPC))));
  EXPECT_EQ(ReasonOf(full), SystemReason(0, ERROR_DISK_FULL));
  EXPECT_EQ(HasDoubleByte(ReasonOf(full)), JapaneseWindows()) << full;
  // No Windows error stands for EIO: the runtime's text is all there is.
  EXPECT_EQ(SystemReason(EIO), strerror(EIO));
}

struct TMessageCase {
  const char* name;
  std::wstring own;
  std::string expected;
};

class SystemMessageChoice : public testing::TestWithParam<TMessageCase> {};

// The system's texts as they come, through the conversion that decides whether code page 932 holds them.
TEST_P(SystemMessageChoice, UsersLanguageWhereTheCodePageHoldsItElseEnglish) {
  EXPECT_EQ(ChooseReason({win32::NarrowExactly(GetParam().own), win32::NarrowExactly(L"Access is denied.\r\n")},
                         "Permission denied"),
            GetParam().expected);
}

const TMessageCase kMessages[] = {
    {"Japanese", L"\u30a2\u30af\u30bb\u30b9\u304c\u62d2\u5426\u3055\u308c\u307e\u3057\u305f\u3002\r\n",
     test::Sj("アクセスが拒否されました。")},
    {"FrenchHasNoPlaceInTheCodePage", L"Acc\u00e8s refus\u00e9.\r\n", "Access is denied."},
    {"KoreanHasNoPlaceInTheCodePage", L"\uc561\uc138\uc2a4\uac00 \uac70\ubd80\ub418\uc5c8\uc2b5\ub2c8\ub2e4.\r\n",
     "Access is denied."},
};

INSTANTIATE_TEST_SUITE_P(Languages, SystemMessageChoice, testing::ValuesIn(kMessages),
                         [](const testing::TestParamInfo<TMessageCase>& info) { return info.param.name; });

}  // namespace
}  // namespace sorvik
