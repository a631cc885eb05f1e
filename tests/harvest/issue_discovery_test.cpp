// Issue discovery: the heading's pieces, the year roll-over, first date and last issue.
#include "harvest/issue_discovery.h"

#include <gmock/gmock.h>

#include "fake_run_form.h"
#include "harvest/site_address.h"
#include "support/files/temp_dir.h"
#include "support/time/date_time.h"
#include "test_env.h"

namespace sorvik {
namespace {

using test::Sj;

// The numbers are what the markers 号, 月 and 日発行 should cut out of the text. A 0 stands both for a
// piece that is no number and for a heading that was not found, so `found` is needed to tell them
// apart.
struct HeadingCase {
  const char* name;
  const char* text;  // UTF-8
  bool found;
  int issue, month, day;
  // GoogleTest finds this by argument-dependent lookup; without it a failing case would be shown
  // as raw bytes.
  friend void PrintTo(const HeadingCase& c, std::ostream* os) { *os << c.name; }
};

class ReleaseHeadingTable : public testing::TestWithParam<HeadingCase> {};

TEST_P(ReleaseHeadingTable, CutsPiecesAroundTheMarkers) {
  const HeadingCase& c = GetParam();
  TReleaseHeading h = ReadReleaseHeading(Sj(c.text));
  EXPECT_EQ(h.found, c.found);
  EXPECT_EQ(h.Issue, c.issue);
  EXPECT_EQ(h.Month, c.month);
  EXPECT_EQ(h.Day, c.day);
}

// A heading counts as found once its markers are there, even if the pieces are useless. In
// 5月1234号10日発行 the piece before 号 is 5月1234, which is no number, so the issue is 0. 第1234号 gives 0
// in the same way, but month 5 and day 10 survive.
INSTANTIATE_TEST_SUITE_P(Cases, ReleaseHeadingTable,
                         testing::Values(HeadingCase{"Plain", "1234号 5月10日発行", true, 1234, 5, 10},
                                         HeadingCase{"BlanksAroundNumbers", " 1234号 5月 10日発行 ", true, 1234, 5, 10},
                                         HeadingCase{"FullWidthDayIsNoNumber", "1234号 5月１０日発行", true, 1234, 5,
                                                     0},
                                         HeadingCase{"MonthMarkBeforeIssueMark", "5月1234号10日発行", true, 0, 0, 0},
                                         HeadingCase{"IssueNotANumber", "第1234号 5月10日発行", true, 0, 5, 10},
                                         HeadingCase{"MissingDayMark", "1234号 5月10日", false, 0, 0, 0},
                                         HeadingCase{"NoMarkers", "新刊案内", false, 0, 0, 0}),
                         [](const auto& info) { return info.param.name; });

// Begins with the root that SetUp writes to trc.ini. Change both together: the test of an
// impossible date compares the whole message.
const std::string kIndexUrl = "http://site.test/trc-japa/shinkan.htm";

class IssueDiscovery : public testing::Test {
 protected:
  void SetUp() override {
    auto host = test::MakeHostLayout("host");
    test::WriteBytes(host / "trc.ini", "[Site]\r\nRoot=http://site.test\r\n");
  }

  // The heading of `utf8Page` as the run's one copy of the index holds it, read on `today`.
  TIssueHeading Read(const std::string& utf8Page, double today) {
    const std::string path = (test::TestDir() / "index.html").string();
    test::WriteBytes(path, Sj(utf8Page));
    return ReadIssueHeading(state_, path, today);
  }

  // Must stay declared before state_, which is built from it and destroyed first.
  test::FakeRunForm form_;
  TRunState state_{form_};
};

double Day(int y, int m, int d) { return EncodeDate(y, m, d); }

// The release date is the printed day less six, after the year is chosen by nearness to today. On
// 28 December 2024, 1月5日 is taken as 5 January 2025, which gives 30 December 2024.
TEST_F(IssueDiscovery, ReleaseDateRollsOverTheTurnOfTheYear) {
  EXPECT_EQ(Read("<html><body><b>1234号 1月5日発行</b></body></html>", Day(2024, 12, 28)).ReleaseDate,
            Day(2024, 12, 30));
  EXPECT_EQ(Read("<b>1234号 12月27日発行</b>", Day(2025, 1, 2)).ReleaseDate, Day(2024, 12, 21));
  // Being ahead of today is not enough to go back a year: 27 December is 195 days off here and
  // stays in 2025, while from 2 January it was 359 days off and became 2024.
  EXPECT_EQ(Read("<b>1234号 12月27日発行</b>", Day(2025, 6, 15)).ReleaseDate, Day(2025, 12, 21));
}

TEST_F(IssueDiscovery, FirstHeadingGivesTheDateLastGivesTheIssue) {
  // The headings differ in both values, so a mix-up shows: the last one's date would give 4 May,
  // the first one's issue 1235.
  const TIssueHeading h = Read("<p>1235号 5月17日発行</p>\n<p>1234号 5月10日発行</p>", Day(2025, 5, 20));
  EXPECT_EQ(h.ReleaseDate, Day(2025, 5, 11));
  EXPECT_EQ(h.IssueNumber, 1234);
  EXPECT_TRUE(h.Known());
}

struct UnknownIssueRow {
  const char* name;
  const char* page;  // UTF-8
  bool found;        // a heading was there, without an issue it can be named by
  friend void PrintTo(const UnknownIssueRow& r, std::ostream* os) { *os << r.name; }
};

// WithParamInterface, not TestWithParam, because IssueDiscovery already brings in testing::Test.
class UnknownIssue : public IssueDiscovery, public testing::WithParamInterface<UnknownIssueRow> {};

TEST_P(UnknownIssue, NamesNoIssue) {
  const TIssueHeading h = Read(GetParam().page, Day(2025, 5, 20));
  EXPECT_FALSE(h.Known());
  EXPECT_EQ(h.Found, GetParam().found);
  if (!h.Found) {
    // A zero date is 30 December 1899, and the same six days are taken off it.
    EXPECT_EQ(FormatYyyymmdd(h.ReleaseDate), "18991224");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnknownIssue,
    testing::Values(UnknownIssueRow{"MarkersSplitByATag", "<p>1234号 5月<b>10日発行</b></p>", false},
                    UnknownIssueRow{"MaintenancePage", "<html><body>ただいまメンテナンス中です</body></html>", false},
                    UnknownIssueRow{"IssueZero", "<b>0号 5月10日発行</b>", true},
                    UnknownIssueRow{"IssueNotANumber", "<b>第1234号 5月10日発行</b>", true},
                    UnknownIssueRow{"NegativeIssue", "<b>-7号 5月10日発行</b>", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(IssueDiscovery, AnImpossibleDateRaisesNamingTheIndexAndTheDay) {
  EXPECT_THROW(Read("<b>1234号 2月30日発行</b>", Day(2025, 2, 1)), std::invalid_argument);
  try {
    // The full-width digits are read as day 0, hence 5月0日 in the message.
    Read("<b>1234号 5月１０日発行</b>", Day(2025, 5, 1));
    ADD_FAILURE() << "no exception";
  } catch (const std::invalid_argument& e) {
    EXPECT_EQ(e.what(), kIndexUrl + Sj(" の発行日 5月0日 は暦にない日付です"));
  }
}

TEST(SiteAddress, IssueSegmentHasAtLeastFourDigits) {
  EXPECT_EQ(IssueSegment(7), "0007");
  EXPECT_EQ(IssueSegment(123), "0123");
  EXPECT_EQ(IssueSegment(12345), "12345");
  EXPECT_EQ(IssueSegment(0), "0000");
  EXPECT_EQ(ListPageUrl("http://h", 7, "10"), "http://h/0007/japa/j_10.htm");
  EXPECT_EQ(SkipLineUrl("http://h", 123), "http://h/0123/japa/t_a.htm");
}

TEST(SiteAddress, RootComesFromThePluginIniOrTheService) {
  auto host = test::MakeHostLayout("roots");
  test::FakeRunForm form;
  // The ini is looked for in the folder above this one, so host/trc.ini serves host/plugin/.
  form.ExeDir = (host / "plugin").string() + "/";
  EXPECT_EQ(SiteRoot(form), kDefaultSiteRoot);
  // Section and key match in either letter case, and the blanks and the closing slash are dropped
  // from the root.
  test::WriteBytes(host / "trc.ini", "[site]\r\nroot = http://127.0.0.1:8123/ \r\n");
  EXPECT_EQ(SiteRoot(form), "http://127.0.0.1:8123");
  // The plug-in ini follows the executable, not the current folder.
  std::filesystem::current_path(test::MakeDir("elsewhere"));
  EXPECT_EQ(SiteRoot(form), "http://127.0.0.1:8123");
}

}  // namespace
}  // namespace sorvik
