// A page too large to be held in memory: the parser fails it whole, and keeps what it had before.
#include <gmock/gmock.h>

#include <ostream>
#include <string>

#include "allocation_budget.h"
#include "htmlpars/html_parser.h"
#include "test_env.h"

namespace sorvik {
namespace {

std::string Repeat(std::string_view unit, std::size_t times) {
  std::string s;
  for (std::size_t i = 0; i < times; ++i) s.append(unit);
  return s;
}

// Under the heap cap of these tests the lines of a page of a few hundred kilobytes fit, but not
// its nodes when it has a tag every three bytes (twelve bytes of record a node).
constexpr std::size_t kBudget = 1024 * 1024;

struct Row {
  const char* name;
  std::string page;
  bool fits;
  friend void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }
};

class PageUnderAHeapCap : public testing::TestWithParam<Row> {};

TEST_P(PageUnderAHeapCap, IsParsedWholeOrFailsAsThePage) {
  const auto path = test::TestDir() / "page.html";
  test::WriteBytes(path, GetParam().page);
  THTMLParser unbounded;
  unbounded.ParseFile(path.string());

  THTMLParser parser;
  bool failed = false;
  {
    test::TAllocationBudget budget(kBudget);
    try {
      parser.ParseFile(path.string());
    } catch (const EPageOutOfMemory& e) {
      failed = true;
      EXPECT_EQ(std::string(e.what()), test::Sj("メモリが足りません"));
    }
  }
  EXPECT_EQ(failed, !GetParam().fits);
  EXPECT_EQ(parser.Items.size(), GetParam().fits ? unbounded.Items.size() : 0u);
}

INSTANTIATE_TEST_SUITE_P(Pages, PageUnderAHeapCap,
                         testing::Values(Row{"SmallPageFits", Repeat("<a href=x.html>title</a><br>\r\n", 500), true},
                                         // The lines fit; a node every three bytes does not.
                                         Row{"NodesPastTheCap", Repeat("<b>", 100000), false},
                                         // The page's text itself does not fit.
                                         Row{"LinesPastTheCap", Repeat("x", 2 * kBudget), false}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(THTMLParser, AParseThatFailsForMemoryTakesBackOnlyItsOwnNodes) {
  THTMLParser parser;
  parser.Lines.Add("<a href=x>y</a>");
  parser.Parse();
  parser.Lines.SetText(Repeat("<b>", 100000));
  {
    test::TAllocationBudget budget(kBudget);
    EXPECT_THROW(parser.Parse(), EPageOutOfMemory);
  }
  ASSERT_EQ(parser.Items.size(), 3u);
  const auto a = AsTag(parser.Items[0]);
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(a->Params[0].Value, "x");
  EXPECT_EQ(AsText(parser.Items[1])->Text, "y");
  // With the memory back, the same lines parse.
  parser.Parse();
  EXPECT_EQ(parser.Items.size(), 3u + 100000u);
}

}  // namespace
}  // namespace sorvik
