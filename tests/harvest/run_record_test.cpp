// The run record's text form, and how its pending book is found in the book master file.
#include "harvest/run_record.h"

#include <gmock/gmock.h>

#include <cstdio>

namespace sorvik {
namespace {

TRunRecord SampleRecord() {
  TRunRecord r;
  r.IssueNumber = 1234;
  r.IssueDate = "20261213";
  r.Categories[0] = {true, true, 0};
  r.Categories[5] = {true, false, 3};
  r.Categories[39] = {true, false, 0};
  // A line may hold any byte but CR and LF: its length, not a line end, bounds it.
  r.Pending = TPendingBook{5, 3, 987654321, "\"4-1\",\"\x93\xfa\x96\x7b\",\t\"x\"\x1a"};
  return r;
}

bool SameRecord(const TRunRecord& a, const TRunRecord& b) {
  if (a.IssueNumber != b.IssueNumber || a.IssueDate != b.IssueDate || a.Complete != b.Complete) return false;
  for (int i = 0; i < kCategoryCount; ++i) {
    const auto &x = a.Categories[i], &y = b.Categories[i];
    if (x.Begun != y.Begun || x.Done != y.Done || (x.Begun && !x.Done && x.NextEntry != y.NextEntry)) return false;
  }
  if (a.Pending.has_value() != b.Pending.has_value()) return false;
  return !a.Pending || (a.Pending->Category == b.Pending->Category && a.Pending->Entry == b.Pending->Entry &&
                        a.Pending->Offset == b.Pending->Offset && a.Pending->Line == b.Pending->Line);
}

TEST(RunRecordText, ReadsBackWhatItWrote) {
  TRunRecord open = SampleRecord();
  TRunRecord complete = SampleRecord();
  complete.Complete = true;
  complete.Pending.reset();
  TRunRecord bare;
  bare.IssueNumber = 1;
  bare.IssueDate = "18991224";
  for (const TRunRecord& r : {open, complete, bare}) {
    std::optional<TRunRecord> back = ParseRunRecord(FormatRunRecord(r));
    ASSERT_TRUE(back.has_value()) << FormatRunRecord(r);
    EXPECT_TRUE(SameRecord(*back, r)) << FormatRunRecord(r);
  }
}

TEST(RunRecordText, IsPlainLinesAUserCanRead) {
  TRunRecord r;
  r.IssueNumber = 7;
  r.IssueDate = "20261213";
  r.Categories[2] = {true, true, 0};
  r.Categories[7] = {true, false, 4};
  r.Pending = TPendingBook{7, 4, 100, "line"};
  const std::string text = FormatRunRecord(r);
  EXPECT_THAT(text, testing::StartsWith("Sorvik run record 2\nissue 7 20261213\nstate open\n"
                                        "category 2 done\ncategory 7 next 4\npending 7 4 100 4\nline\ncheck "));
}

struct DamageRow {
  const char* name;
  std::string (*damage)(std::string);
  friend void PrintTo(const DamageRow& r, std::ostream* os) { *os << r.name; }
};

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

// The text with its check line made right again, so that only the fault put in can refuse it.
std::string Rechecked(const std::string& text) {
  const std::string body = text.substr(0, text.rfind("check "));
  char check[32];
  std::snprintf(check, sizeof check, "check %016llx\n", static_cast<unsigned long long>(HashBytes(body)));
  return body + check;
}

std::string PendingHead() {
  const TRunRecord sample = SampleRecord();
  return "pending 5 3 987654321 " + std::to_string(sample.Pending->Line.size());
}

class RunRecordDamage : public testing::TestWithParam<DamageRow> {};

TEST_P(RunRecordDamage, IsRefused) {
  const std::string good = FormatRunRecord(SampleRecord());
  ASSERT_TRUE(ParseRunRecord(good).has_value());
  ASSERT_TRUE(ParseRunRecord(Rechecked(good)).has_value());
  EXPECT_FALSE(ParseRunRecord(GetParam().damage(good)).has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunRecordDamage,
    testing::Values(
        DamageRow{"Empty", [](std::string) { return std::string(); }},
        DamageRow{"Garbage", [](std::string) { return std::string("\x81\x40\x00zz\n", 6); }},
        DamageRow{"OtherVersion", [](std::string t) { return Replaced(t, "record 2", "record 1"); }},
        DamageRow{"CutShort", [](std::string t) { return t.substr(0, t.size() - 5); }},
        DamageRow{"CutBeforeTheCheck", [](std::string t) { return t.substr(0, t.find("check ")); }},
        DamageRow{"OneDigitChanged",
                  [](std::string t) { return Replaced(t, "category 5 next 3", "category 5 next 4"); }},
        DamageRow{"BytesAfterTheCheck", [](std::string t) { return t + "x\n"; }},
        // Each of the following is re-checked, so that only the fault itself can make it fail.
        DamageRow{"CarriageReturnLines",
                  [](std::string t) { return Rechecked(Replaced(t, "state open\n", "state open\r\n")); }},
        DamageRow{"CategoryOutOfRange",
                  [](std::string t) { return Rechecked(Replaced(t, "category 39 next 0", "category 40 next 0")); }},
        DamageRow{"CategoriesOutOfOrder",
                  [](std::string t) {
                    return Rechecked(
                        Replaced(t, "category 0 done\ncategory 5 next 3", "category 5 next 3\ncategory 0 done"));
                  }},
        DamageRow{"SignedNumber",
                  [](std::string t) { return Rechecked(Replaced(t, "category 5 next 3", "category 5 next +3")); }},
        DamageRow{"PendingLongerThanTheFile",
                  [](std::string t) { return Rechecked(Replaced(t, PendingHead(), "pending 5 3 987654321 9999")); }},
        DamageRow{"PendingNotTheNextEntry",
                  [](std::string t) { return Rechecked(Replaced(t, "pending 5 3", "pending 5 2")); }},
        DamageRow{"PendingInADoneCategory",
                  [](std::string t) { return Rechecked(Replaced(t, "pending 5 3", "pending 0 0")); }},
        // A record names an issue a run could be named by: a number from 1 on, a date of 8 digits.
        DamageRow{"IssueZero", [](std::string t) { return Rechecked(Replaced(t, "issue 1234 ", "issue 0 ")); }},
        DamageRow{"IssueSigned", [](std::string t) { return Rechecked(Replaced(t, "issue 1234 ", "issue -1234 ")); }},
        DamageRow{"IssueDateShort", [](std::string t) { return Rechecked(Replaced(t, "20261213", "2026121")); }},
        DamageRow{"IssueDateNotDigits", [](std::string t) { return Rechecked(Replaced(t, "20261213", "2026121x")); }},
        DamageRow{
            "IndexOfTheEarlierForm",
            [](std::string t) { return Rechecked(Replaced(t, "issue 1234 20261213", "index 10 0000000000000abc")); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The issue is named by its heading: an index edited under the same heading is the same issue.
TEST(RunRecordIssue, IsNamedByNumberAndDate) {
  TRunRecord r;
  r.IssueNumber = 7;
  r.IssueDate = "20261213";
  EXPECT_TRUE(r.OfIssue(7, "20261213"));
  EXPECT_FALSE(r.OfIssue(8, "20261213"));
  EXPECT_FALSE(r.OfIssue(7, "20261220"));
}

// The writer appends a line as long as the detail page's description: one of 2 MB is read back.
TEST(RunRecordText, TakesAPendingLineAsLongAsTheWriterAppends) {
  TRunRecord r = SampleRecord();
  r.Pending->Line = std::string(2 << 20, 'x');
  const std::optional<TRunRecord> back = ParseRunRecord(FormatRunRecord(r));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->Pending->Line.size(), std::size_t{2} << 20);
}

struct PendingRow {
  const char* name;
  std::string before;  // the book master file up to the pending offset
  std::string file;    // its bytes from the offset on
  TPendingLine expected;
  friend void PrintTo(const PendingRow& r, std::ostream* os) { *os << r.name; }
};

class PendingLineTable : public testing::TestWithParam<PendingRow> {};

TEST_P(PendingLineTable, IsFoundWhereItWasToGo) {
  const PendingRow& r = GetParam();
  const TPendingBook pending{3, 0, r.before.size(), "\"a\",\"b\""};
  const std::string master = r.before + r.file;
  const TPendingWindow at = PendingWindow(pending);
  const std::string window = master.substr(static_cast<std::size_t>(at.start), at.length);
  EXPECT_EQ(FindPendingLine(pending, window, master.size()), r.expected);
}

const std::string kLines = "\"x\"\r\n\"y\"\r\n";  // two whole lines before the offset
const std::string kNoBreak = "\"x\"\r\n\"y\"";    // the last line without its CR LF

INSTANTIATE_TEST_SUITE_P(
    Cases, PendingLineTable,
    testing::Values(
        PendingRow{"NothingAfterTheOffset", kLines, "", TPendingLine::Missing},
        PendingRow{"TheLine", kLines, "\"a\",\"b\"\r\n", TPendingLine::Written},
        PendingRow{"TheLineAndLaterOnes", kLines, "\"a\",\"b\"\r\n\"c\",\"d\"\r\n", TPendingLine::Written},
        PendingRow{"TheLineAtTheFilesStart", "", "\"a\",\"b\"\r\n", TPendingLine::Written},
        PendingRow{"TheLineAfterTheBreakTheAppendAdded", kNoBreak, "\r\n\"a\",\"b\"\r\n", TPendingLine::Written},
        PendingRow{"CutInTheLine", kLines, "\"a\",\"", TPendingLine::HalfWritten},
        PendingRow{"CutInTheLineAtTheFilesStart", "", "\"a", TPendingLine::HalfWritten},
        PendingRow{"CutBeforeItsLineBreak", kLines, "\"a\",\"b\"\r", TPendingLine::HalfWritten},
        PendingRow{"CutAfterTheAddedBreak", kNoBreak, "\r\n\"a", TPendingLine::HalfWritten},
        PendingRow{"CutInTheAddedBreak", kNoBreak, "\r", TPendingLine::HalfWritten},
        // A CR LF alone where the append would put one first may be the host's: left.
        PendingRow{"OnlyABreakAfterALineWithoutOne", kNoBreak, "\r\n", TPendingLine::Missing},
        // After a whole line the append puts no break first: a break there is not ours.
        PendingRow{"ABreakAfterAWholeLine", kLines, "\r\n", TPendingLine::Missing},
        PendingRow{"ABreakThenOurLineAfterAWholeLine", kLines, "\r\n\"a\",\"b\"\r\n", TPendingLine::Missing},
        // Someone else's bytes, even where a line of ours could begin, are never taken for ours.
        PendingRow{"AnotherLine", kLines, "\"c\",\"d\"\r\n", TPendingLine::Missing},
        PendingRow{"OurLineWithoutItsBreakThenMore", kLines, "\"a\",\"b\"x", TPendingLine::Missing},
        // An offset inside an existing line is no place an append began.
        PendingRow{"InsideALine", "\"x\"\r\n\"y", "\",\"z\"\r\n", TPendingLine::Refused},
        PendingRow{"InsideALineThatLooksLikeOurs", "\"x\"\r\n\"", "a\",\"b\"\r\n", TPendingLine::Refused}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PendingLine, AnOffsetPastTheFilesEndIsRefused) {
  const TPendingBook pending{0, 0, 40, "x"};
  EXPECT_EQ(FindPendingLine(pending, "", 12), TPendingLine::Refused);
}

TEST(PendingLine, ALineWithALineBreakMakesTheRecordUnreadable) {
  for (const char* line : {"\"a\"\r\n\"b\"", "\"a\"\n", "\r"}) {
    TRunRecord r;
    r.Categories[2].Begun = true;
    r.Pending = TPendingBook{2, 0, 0, line};
    EXPECT_FALSE(ParseRunRecord(FormatRunRecord(r)).has_value()) << line;
  }
}

}  // namespace
}  // namespace sorvik
