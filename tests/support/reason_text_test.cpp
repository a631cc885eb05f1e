// The choice of a failure's reason among the system's texts, and its shape on one line.
#include "support/files/reason_text.h"

#include <gmock/gmock.h>

#include "test_env.h"

namespace sorvik {
namespace {

using std::nullopt;

struct TReasonCase {
  const char* name;
  // nullopt stands for no text at all, unlike a text of blanks such as " \r\n", which is there but
  // says nothing. Both are passed over.
  std::optional<std::string> own;
  std::optional<std::string> english;
  std::string expected;
};

class ChooseReasonTable : public testing::TestWithParam<TReasonCase> {};

TEST_P(ChooseReasonTable, TakesTheFirstThatSaysSomething) {
  // Order decides: own, then english, then the fixed last argument. With own " \r\n" and english
  // "Access is denied.\r\n", the second wins and loses its line end.
  EXPECT_EQ(ChooseReason({GetParam().own, GetParam().english}, "Permission denied"), GetParam().expected);
}

// Expected texts carry no trailing line break, and a "\r\n" inside a text becomes one blank.
const TReasonCase kCases[] = {
    {"OwnLanguageFirst", test::Sj("アクセスが拒否されました。\r\n"), "Access is denied.\r\n",
     test::Sj("アクセスが拒否されました。")},
    {"EnglishWhenTheCodePageCannotHoldIt", nullopt, "Access is denied.\r\n", "Access is denied."},
    {"EnglishWhenOwnSaysNothing", " \r\n", "Access is denied.\r\n", "Access is denied."},
    {"RuntimeTextWhenTheSystemHasNone", nullopt, nullopt, "Permission denied"},
    {"LinesJoinedWithOneBlank", "The file is in use\r\nby another process. \r\n", nullopt,
     "The file is in use by another process."},
};

INSTANTIATE_TEST_SUITE_P(Reasons, ChooseReasonTable, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<TReasonCase>& info) { return info.param.name; });

}  // namespace
}  // namespace sorvik
