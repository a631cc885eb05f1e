// Splitting a page into lines: loaded from a file or set from bytes, with the same line-end rules.
#include "htmlpars/string_list.h"

#include <gmock/gmock.h>

#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "test_env.h"

namespace sorvik {
namespace {

using test::Sj;

// Runs the same rows through LoadFromFile and SetText, so both ways in must split a page alike.
// LinesOf copies the list into a plain vector, which lets a test compare the whole result, line
// count included, in one step. Two further tests cover reuse of a list and files that cannot be
// read.
std::vector<std::string> LinesOf(const TStringList& list) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < list.Count(); ++i) out.emplace_back(list[i]);
  return out;
}

struct Row {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
  friend void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }
};

class LineSplitting : public testing::TestWithParam<Row> {};

TEST_P(LineSplitting, FromFile) {
  auto path = test::TestDir() / "page.html";
  test::WriteBytes(path, GetParam().bytes);
  TStringList list;
  list.LoadFromFile(path.string());
  EXPECT_EQ(LinesOf(list), GetParam().lines);
}

TEST_P(LineSplitting, FromBytes) {
  TStringList list;
  list.SetText(GetParam().bytes);
  EXPECT_EQ(LinesOf(list), GetParam().lines);
}

using L = std::vector<std::string>;

// A line end closes a line and opens none, so "a\n\n" gives "a" and one empty line, not two. CR LF
// counts once, but LF CR counts twice. The rows with a zero byte pass an explicit length, since a
// string built from the bare literal would stop at that byte and the row would test nothing.
const Row kRows[] = {
    {"CrLf", "a\r\nb\r\n", L{"a", "b"}},
    {"LoneCr", "a\rb\r", L{"a", "b"}},
    {"LoneLf", "a\nb\n", L{"a", "b"}},
    {"MixedEndsAndEmptyLines", "a\r\n\rb\n\nc", L{"a", "", "b", "", "c"}},
    {"LfThenCrIsTwoLineEnds", "a\n\rb", L{"a", "", "b"}},
    {"LastLineWithoutEnd", "a\r\nb", L{"a", "b"}},
    {"TrailingEmptyLine", "a\n\n", L{"a", ""}},
    {"OnlyALineEnd", "\r\n", L{""}},
    {"EmptyFile", "", L{}},
    {"ZeroByteEndsTheText", std::string("a\nb\0c\nd", 7), L{"a", "b"}},
    {"ZeroByteFirst", std::string("\0a", 2), L{}},
    {"DoubleByteTextKept", Sj("図書\r\n館"), L{Sj("図書"), Sj("館")}},
};
INSTANTIATE_TEST_SUITE_P(Rows, LineSplitting, testing::ValuesIn(kRows), [](const auto& i) { return i.param.name; });

TEST(TStringList, LoadingReplacesWhatWasThereAndAddAppends) {
  auto path = test::TestDir() / "two.html";
  test::WriteBytes(path, "x\ny\n");
  TStringList list;
  // Three old lines against two loaded ones: if loading only overwrote, "here" would remain as a
  // third.
  list.SetText("old\nlines\nhere");
  list.LoadFromFile(path.string());
  list.Add("z");
  EXPECT_EQ(LinesOf(list), (L{"x", "y", "z"}));
}

TEST(TStringList, AddedLinesKeepEveryByteEvenLineEndsAndZeros) {
  // Lines are found again from where the next one starts; the text's own line ends and an added
  // line's last bytes must not be mistaken for one another.
  TStringList list;
  list.SetText("a\r\n\rb\r");
  list.Add("c\r");
  list.Add(std::string("d\n\0", 3));
  list.Add("");
  list.Add("\r\n");
  EXPECT_EQ(LinesOf(list), (L{"a", "", "b", "c\r", std::string("d\n\0", 3), "", "\r\n"}));
}

TEST(TStringList, UnreadableFileThrows) {
  TStringList list;
  EXPECT_THROW(list.LoadFromFile((test::TestDir() / "missing.html").string()), std::system_error);
  // A folder opens on Linux but cannot be read.
  EXPECT_THROW(list.LoadFromFile(test::MakeDir("a-folder").string()), std::system_error);
}

}  // namespace
}  // namespace sorvik
