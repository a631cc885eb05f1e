// The ini rules over text, on the table of tricky files that the Windows profile functions are held to.
#include "support/settings/ini_text.h"

#include <gmock/gmock.h>

#include "ini_cases.h"

namespace sorvik {
namespace {

class IniRules : public testing::TestWithParam<test::IniCase> {};

TEST_P(IniRules, FindTheValueTheProfileFunctionsFind) {
  const test::IniCase& c = GetParam();
  EXPECT_EQ(FindProfileValue(c.file, c.section, c.key), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Files, IniRules, testing::ValuesIn(test::IniCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sorvik
