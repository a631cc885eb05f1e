// Finding an issue's books in the book master file: the key of a line, and the whole file read whatever its line ends.
#include "harvest/record/master_books.h"

#include <gmock/gmock.h>

#include <string>

#include "books/categories.h"
#include "test_env.h"

namespace sorvik {
namespace {

using test::Sj;

const std::string kDate = "20261213";

// A line as the writer lays it out, with the columns a detail page fills given.
std::string BookLine(const std::string& category, const std::string& url, const std::string& title = "T",
                     const std::string& description = "", const std::string& classification = "913",
                     const std::string& date = kDate) {
  return "\"4-1\",\"" + title + "\",\"\",\"A\",\"\",\"\",\"P\",1500,0," + category + "," + classification + "," + date +
         ",210,19,\"" + description + "\",\"" + url + "\"";
}

// A function, not a constant: the category table is made at first use, after this file's statics.
const std::string& Category() { return CategoryNames[3].str(); }

struct KeyRow {
  const char* name;
  std::string line;
  bool hasKey;
  std::string url = "http://s/d/1";
  friend void PrintTo(const KeyRow& r, std::ostream* os) { *os << r.name; }
};

class KeyOfLine : public testing::TestWithParam<KeyRow> {};

TEST_P(KeyOfLine, IsTheCategoryAndTheDetailAddress) {
  const KeyRow& row = GetParam();
  const std::optional<TMasterKey> key = KeyOfMasterLine(row.line, kDate);
  ASSERT_EQ(key.has_value(), row.hasKey);
  if (!row.hasKey) return;
  EXPECT_EQ(key->Category, Category());
  EXPECT_EQ(key->DetailUrl, row.url);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, KeyOfLine,
    testing::Values(KeyRow{"Plain", BookLine(Category(), "http://s/d/1"), true},
                    // The quoted columns are not escaped: commas and quotes there move nothing.
                    KeyRow{"CommasAndQuotesInTitleAndDescription",
                           BookLine(Category(), "http://s/d/1", "a\",\"b,1,0,", "x\",\"y," + kDate + ",1,2,\"z"), true},
                    KeyRow{"ClassificationWithCommas", BookLine(Category(), "http://s/d/1", "T", "", "9,1,3"), true},
                    KeyRow{"ACategoryNameInTheTitle",
                           BookLine(Category(), "http://s/d/1", "," + CategoryNames[7].str() + ","), true},
                    KeyRow{"EmptyAddress", BookLine(Category(), ""), true, ""},
                    KeyRow{"AnotherIssuesDate", BookLine(Category(), "http://s/d/1", "T", "", "913", "20261206"),
                           false},
                    KeyRow{"NotACategory", BookLine(Sj("手入力"), "http://s/d/1"), false}, KeyRow{"Blank", "", false},
                    KeyRow{"HandTyped", Sj("\"自分で入れた本\",20261213,メモ"), false},
                    KeyRow{"CutShort", BookLine(Category(), "http://s/d/1").substr(0, 60), false},
                    // Its last quote is the one that would close an empty address: no address column is there.
                    KeyRow{"CutBeforeItsLastQuote",
                           BookLine(Category(), "").substr(0, BookLine(Category(), "").size() - 1), false}),
    [](const auto& info) { return std::string(info.param.name); });

class MasterFile : public testing::Test {
 protected:
  std::string Write(const std::string& bytes) {
    const std::string path = (test::MakeDir("master") / "QuirvoMas.csv").string();
    test::WriteBytes(path, bytes);
    return path;
  }
  static TMasterKey Key(int n) { return {Category(), "http://s/d/" + std::to_string(n)}; }
  // How many times each of books 1 to 3 is found, taking them off as a run would.
  static std::vector<int> Found(TMasterBooks& books) {
    std::vector<int> found;
    for (int n = 1; n <= 3; ++n) {
      int times = 0;
      while (books.TakeOne(Key(n))) ++times;
      found.push_back(times);
    }
    return found;
  }
};

struct LineEndRow {
  const char* name;
  const char* end;
  friend void PrintTo(const LineEndRow& r, std::ostream* os) { *os << r.name; }
};

class LineEnds : public MasterFile, public testing::WithParamInterface<LineEndRow> {};

// Other issues' lines, blank and hand-typed lines between, book 2 listed twice, the last line
// without its end: every line end a host or an editor leaves.
TEST_P(LineEnds, EveryBookIsFoundAsOftenAsItStands) {
  const std::string end = GetParam().end;
  const std::string bytes = BookLine(Category(), "http://s/d/9", "T", "", "913", "20261206") + end +
                            BookLine(Category(), "http://s/d/2") + end + end + "   " + end + Sj("手で書いた行") + end +
                            BookLine(Category(), "http://s/d/1") + end + BookLine(Category(), "http://s/d/2");
  TMasterBooks books = TMasterBooks::FromFile(Write(bytes), kDate);
  EXPECT_EQ(books.Outcome(), TMasterBooks::Read);
  EXPECT_EQ(books.Count(), 3);
  EXPECT_THAT(Found(books), testing::ElementsAre(1, 2, 0));
}

INSTANTIATE_TEST_SUITE_P(Rows, LineEnds,
                         testing::Values(LineEndRow{"CrLf", "\r\n"}, LineEndRow{"Lf", "\n"}, LineEndRow{"Cr", "\r"},
                                         LineEndRow{"CrCrLf", "\r\r\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MasterFile, LinesAcrossTheReadsAreFoundWhole) {
  // Lines of changing lengths, the among others', over two of the reads' boundaries: a
  // line of the issue lies across each, its CR LF split there in one case.
  const std::string other = BookLine(Category(), "http://s/d/9", "T", "", "913", "20261206") + "\r\n";
  const std::string mine = BookLine(Category(), "http://s/d/1") + "\r\n";
  std::string bytes;
  int expected = 0;
  for (const std::size_t boundary : {TMasterBooks::kReadSize, 2 * TMasterBooks::kReadSize}) {
    const std::size_t split = boundary == TMasterBooks::kReadSize ? mine.size() / 2 : mine.size() - 1;
    while (bytes.size() + other.size() + 2 <= boundary - split) bytes += other;
    bytes += std::string(boundary - split - bytes.size() - 2, 'x') + "\r\n";
    bytes += mine;
    ++expected;
  }
  bytes += other + mine;
  ++expected;
  TMasterBooks books = TMasterBooks::FromFile(Write(bytes), kDate);
  EXPECT_EQ(books.Count(), expected);
}

TEST_F(MasterFile, ALineLongerThanTheBoundIsPassedOverAndTheRestRead) {
  const std::string bytes = BookLine(Category(), "http://s/d/1", std::string(TMasterBooks::kLongestLine + 10, 'x')) +
                            "\r\n" + BookLine(Category(), "http://s/d/2") + "\r\n";
  TMasterBooks books = TMasterBooks::FromFile(Write(bytes), kDate);
  EXPECT_THAT(Found(books), testing::ElementsAre(0, 1, 0));
}

TEST_F(MasterFile, AMissingFileHoldsNoBook) {
  TMasterBooks books = TMasterBooks::FromFile((test::MakeDir("none") / "QuirvoMas.csv").string(), kDate);
  EXPECT_EQ(books.Outcome(), TMasterBooks::Read);
  EXPECT_EQ(books.Count(), 0);
}

TEST_F(MasterFile, AFolderInItsPlaceCannotBeRead) {
  const std::filesystem::path folder = test::MakeDir("folder") / "QuirvoMas.csv";
  std::filesystem::create_directory(folder);
  TMasterBooks books = TMasterBooks::FromFile(folder.string(), kDate);
  EXPECT_EQ(books.Outcome(), TMasterBooks::Unreadable);
  EXPECT_THAT(books.Problem(), testing::HasSubstr(folder.string()));
}

// Asked before every read: a stop there ends the read, and nothing is known of the file then.
TEST_F(MasterFile, AStopBetweenReadsEndsTheRead) {
  const std::string line = BookLine(Category(), "http://s/d/1") + "\r\n";
  std::string bytes;
  while (bytes.size() < 2 * TMasterBooks::kReadSize + 1) bytes += line;
  const std::string path = Write(bytes);
  int asked = 0;
  TMasterBooks stopped = TMasterBooks::FromFile(path, kDate, [&] { return ++asked < 2; });
  EXPECT_EQ(stopped.Outcome(), TMasterBooks::Interrupted);
  EXPECT_EQ(asked, 2);
  asked = 0;
  TMasterBooks small = TMasterBooks::FromFile(Write(line), kDate, [&] { return ++asked < 1; });
  EXPECT_EQ(small.Outcome(), TMasterBooks::Interrupted);
}

}  // namespace
}  // namespace sorvik
