// The category tables and the category-name test of the detail pages.
#include "books/categories.h"

#include <gmock/gmock.h>

#include <set>

#include "fake_run_form.h"
#include "support/text/cp932.h"

namespace sorvik {
namespace {

using test::Sj;

struct NameRow {
  const char* name;
  const char* text;  // UTF-8
  bool expected;
  friend void PrintTo(const NameRow& r, std::ostream* os) { *os << r.name; }
};

class IsCategoryNameTable : public testing::TestWithParam<NameRow> {};

TEST_P(IsCategoryNameTable, Answers) { EXPECT_EQ(IsCategoryName(Sj(GetParam().text)), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(Cases, IsCategoryNameTable,
                         testing::Values(NameRow{"ListSpellingOfReligion", "宗教・民族・人類", true},
                                         NameRow{"DetailPageSpellingOfReligion", "宗教・民俗・人類", true},
                                         NameRow{"PartOfAName", "宗教", false}, NameRow{"Novel", "小説", true},
                                         NameRow{"LastEntry", "その他", true}, NameRow{"BlankBefore", " 小説", false},
                                         NameRow{"FullWidthBlankAfter", "小説　", false}, NameRow{"Empty", "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every name must survive the trip to code page 932: a character the code page lacks would turn
// into "?" and the name would never match a page.
TEST(CategoryTables, FortyDistinctNamesThatConvertBothWays) {
  std::set<std::string> names;
  for (const JText& name : CategoryNames) {
    EXPECT_EQ(Cp932ToUtf8(name.str()), name.utf8());
    names.insert(name.str());
  }
  EXPECT_EQ(names.size(), 40u);
  std::set<std::string_view> codes(CategoryCodes.begin(), CategoryCodes.end());
  EXPECT_EQ(codes.size(), 40u);
}

TEST(CategoryTables, CodesAreNotZeroPadded) {
  EXPECT_EQ(CategoryCodes[0], "10");
  EXPECT_EQ(CategoryCodes[19], "0");
  EXPECT_EQ(CategoryCodes[20], "1");
  EXPECT_EQ(CategoryCodes[38], "8");
  EXPECT_EQ(CategoryCodes[39], "9");
  EXPECT_STREQ(CategoryNames[19].utf8(), "コンピュータ・電子工学");
  EXPECT_STREQ(CategoryNames[38].utf8(), "全集");
}

}  // namespace
}  // namespace sorvik
