// The book master line, byte for byte.
#include "books/book_master_line.h"

#include <gmock/gmock.h>

#include "book_fixtures.h"
#include "support/time/date_time.h"

namespace sorvik {
namespace {

using test::Sj;

// The worked example: a book whose detail page could not be fetched, after its list line was laid over it.
TBookData WorkedExample() {
  TBookData b;
  b.Isbn = "4123456789";
  b.Title = Sj("本の題名");
  b.Author = Sj("山田太郎");
  b.SecondLine = Sj("ハードカバー");
  b.Publisher = Sj("東京書房");
  b.Price = 1500;
  b.KindCode = 193;
  b.Classification = "913";
  b.DetailUrl = "http://www.example.jp/trc/d/4123456789.htm";
  return b;
}

std::string Golden(const std::string& name) {
  std::string g = test::Fixture(name);
  return g.substr(5, g.size() - 6);  // "LINE\t" ... "\n"
}

TEST(BookMasterLine, WorkedExampleMatchesTheGoldenLine) {
  EXPECT_EQ(BuildBookMasterLine(WorkedExample(), Sj("小説"), EncodeDate(2003, 4, 8)), Golden("no_detail_page.line"));
}

TEST(BookMasterLine, EveryColumnInItsPlace) {
  TBookData b;
  b.Isbn = "i";
  b.Title = "t";
  b.YmText = "y";
  b.Author = "a";
  b.AuthorReading = "r";
  b.SecondLine = "s";
  b.Publisher = "p";
  b.Price = -5;
  b.KindCode = 79;
  b.Classification = "c";
  b.Pages = 238;
  b.SizeCm = 20;
  b.Description = "d";
  b.DetailUrl = "u";
  EXPECT_EQ(BuildBookMasterLine(b, "k", EncodeDate(1999, 12, 31)),
            "\"i\",\"t\",\"y\",\"a\",\"r\",\"s\",\"p\",-5,79,k,c,19991231,238,20,\"d\",\"u\"");
}

TEST(BookMasterLine, CommasAndQuotesInsideValuesAreWrittenUnchanged) {
  TBookData b;
  b.Description = Sj("彼は「さよなら, \"また\"」と言った。");
  b.Classification = "913,6";
  EXPECT_EQ(
      BuildBookMasterLine(b, "", 0),
      Sj("\"\",\"\",\"\",\"\",\"\",\"\",\"\",0,0,,913,6,18991230,0,0,\"彼は「さよなら, \"また\"」と言った。\",\"\""));
}

TEST(BookMasterLine, ReleaseDateNotFoundIsSixDaysBeforeDayZero) {
  EXPECT_THAT(BuildBookMasterLine(TBookData{}, "", -6), testing::HasSubstr(",18991224,"));
}

// A stray end-of-file byte from a page would make the next append cut this line short.
TEST(BookMasterLine, EndOfFileByteInAValueBecomesABlank) {
  TBookData b;
  b.Description =
      "a\x1A"
      "b";
  b.Title = "\x1A";
  const std::string line = BuildBookMasterLine(b, "k\x1A", 0);
  EXPECT_EQ(line.find('\x1A'), std::string::npos);
  EXPECT_EQ(line, "\"\",\" \",\"\",\"\",\"\",\"\",\"\",0,0,k ,,18991230,0,0,\"a b\",\"\"");
}

}  // namespace
}  // namespace sorvik
