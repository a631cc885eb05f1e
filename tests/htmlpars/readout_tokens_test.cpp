// sorvik-inspect tokens, run as built: the readable and raw dumps, errors, and the golden pages.
#include <gmock/gmock.h>

#include <cstdlib>
#include <ostream>
#include <string>

#include "support/text/cp932.h"
#include "test_env.h"
#include "tool_run.h"

namespace sorvik {
namespace {

using test::InspectTool;
using test::RunTool;
using test::Sj;
using testing::HasSubstr;

std::filesystem::path WritePage(const std::string& name, const std::string& bytes) {
  auto path = test::TestDir() / name;
  test::WriteBytes(path, bytes);
  return path;
}

TEST(InspectTokens, ReadableDumpIsUtf8WithParamsIndented) {
  auto page = WritePage("p.html", Sj("<font class=ym>新刊&amp;</font>\r\n<a href=\"x y.html\" nowrap>ソフト</a>\r\n"));
  auto r = RunTool(InspectTool(), {"tokens", page.string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out,
            "TAG   FONT  <font class=ym>\n"
            "        CLASS = \"ym\"\n"
            "TEXT  \"新刊&\"\n"
            "TAG   /FONT  </font>\n"
            "TAG   A  <a href=\"x y.html\" nowrap>\n"
            "        HREF = \"x y.html\"\n"
            "        NOWRAP\n"
            "TEXT  \"ソフト\"\n"  // its 0x5C second byte is not taken for a backslash
            "TAG   /A  </a>\n");
}

TEST(InspectTokens, RawDumpKeepsThePagesBytesEscaped) {
  auto page = WritePage("p.html", Sj("<td\tx=\"1\" y>図\n書\\</td>"));
  auto r = RunTool(InspectTool(), {"tokens", page.string(), "--raw"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out,
            "TAG\tTD\\tX=\"1\"\ttd\\tx=\"1\" y\n"
            "PARAM\tY\t\ty\n" +
                Sj("TEXT\t図 書\\\\\t図\\n書\\\\\n") + "TAG\t/TD\t/td\n");
}

TEST(InspectTokens, MissingFileIsAnErrorOnStderr) {
  auto r = RunTool(InspectTool(), {"tokens", (test::TestDir() / "none.html").string()});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_THAT(r.err, HasSubstr("none.html"));
}

TEST(InspectTokens, WrongArgumentsShowUsage) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"tokens"}, {"tokens", "a.html", "--bogus"}, {"tokens", "a.html", "b.html"}}) {
    auto r = RunTool(InspectTool(), args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_THAT(r.err, HasSubstr("usage"));
  }
}

// A saved page in UTF-8 beside its raw dump (converted to UTF-8 for review). Set
// SORVIK_UPDATE_GOLDEN=1 to write the dumps back after a deliberate change, then read the diff.
struct Golden {
  const char* name;
  friend void PrintTo(const Golden& g, std::ostream* os) { *os << g.name; }
};

class GoldenPages : public testing::TestWithParam<Golden> {};

TEST_P(GoldenPages, RawDumpMatchesTheSavedOne) {
  const auto dir = test::SourceDir() / "tests" / "htmlpars" / "golden";
  const std::string name = GetParam().name;
  const std::string page = Sj(test::ReadBytes(dir / (name + ".html.utf8")));
  const auto dumpPath = dir / (name + ".tokens.utf8");

  std::string crlf;
  for (char c : page) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  auto lf = RunTool(InspectTool(), {"tokens", WritePage(name + ".lf.html", page).string(), "--raw"});
  ASSERT_EQ(lf.exitCode, 0) << lf.err;
  const std::string dump = Cp932ToUtf8(lf.out);
  if (std::getenv("SORVIK_UPDATE_GOLDEN")) test::WriteBytes(dumpPath, dump);
  EXPECT_EQ(dump, test::ReadBytes(dumpPath));

  // Saved pages come with CR LF; the line ends must not show in the nodes.
  auto windows = RunTool(InspectTool(), {"tokens", WritePage(name + ".crlf.html", crlf).string(), "--raw"});
  EXPECT_EQ(windows.out, lf.out);
}

INSTANTIATE_TEST_SUITE_P(Pages, GoldenPages, testing::Values(Golden{"list_page"}),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace sorvik
