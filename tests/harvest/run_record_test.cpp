// The run record's text form, and how its pending book is found in the book master file.
#include "harvest/record/run_record.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstdio>
#include <vector>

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
  EXPECT_THAT(text, testing::StartsWith("Sorvik run record 3\nissue 7 20261213\nstate open\n"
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
        DamageRow{"OtherVersion", [](std::string t) { return Replaced(t, "record 3", "record 1"); }},
        DamageRow{"LaterVersion", [](std::string t) { return Replaced(t, "record 3", "record 4"); }},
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

// -- The record as a journal: the snapshot, then one entry per step.

// Three steps of a run from SampleRecord: the pending book written and the next one named, its
// category ended and another one's first book named, the run's end.
std::vector<TRunRecord> SampleSteps() {
  std::vector<TRunRecord> steps{SampleRecord()};
  TRunRecord r = steps.back();
  r.Categories[5].NextEntry = 4;
  r.Pending = TPendingBook{5, 4, 987654400, "\"next\""};
  steps.push_back(r);
  r.Categories[5] = {true, true, 0};
  r.Categories[39].NextEntry = 2;
  r.Pending = TPendingBook{39, 2, 987654500, std::string(3000, 'y')};
  steps.push_back(r);
  r.Categories[39].NextEntry = 3;
  r.Pending.reset();
  r.Complete = true;
  steps.push_back(r);
  return steps;
}

// The snapshot of the first step and an entry for each later one; `ends` gets where each ends.
std::string Journal(const std::vector<TRunRecord>& steps, std::vector<std::size_t>* ends = nullptr) {
  std::string text = FormatRunRecord(steps[0]);
  if (ends) ends->push_back(text.size());
  for (std::size_t i = 1; i < steps.size(); ++i) {
    text += FormatRunRecordEntry(steps[i - 1], steps[i], EndingCheck(text));
    if (ends) ends->push_back(text.size());
  }
  return text;
}

TEST(RunRecordJournal, ReadsTheStateOfItsLastEntry) {
  const std::vector<TRunRecord> steps = SampleSteps();
  for (std::size_t n = 1; n <= steps.size(); ++n) {
    const std::vector<TRunRecord> some(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(n));
    const std::optional<TRunRecord> back = ParseRunRecord(Journal(some));
    ASSERT_TRUE(back.has_value()) << Journal(some);
    EXPECT_TRUE(SameRecord(*back, steps[n - 1])) << Journal(some);
  }
}

TEST(RunRecordJournal, AnEntryNamesOnlyWhatChanged) {
  const std::vector<TRunRecord> steps = SampleSteps();
  const std::string entry = FormatRunRecordEntry(steps[2], steps[3], 0);
  EXPECT_THAT(entry, testing::StartsWith("entry 57\ncategory 39 next 3\nstate complete\ncheck "));
  EXPECT_EQ(entry.size(), std::string("entry 57\n").size() + 57);
}

// A record as a Sorvik that replaced it whole at every step left it still reads, and a journal
// entry after one is none of that form's.
TEST(RunRecordJournal, AWholeFormRecordOfVersionTwoStillReads) {
  const std::string whole = Rechecked(Replaced(FormatRunRecord(SampleRecord()), "record 3", "record 2"));
  ASSERT_THAT(whole, testing::StartsWith("Sorvik run record 2\nissue 1234 20261213\nstate open\n"));
  const std::optional<TRunRecord> back = ParseRunRecord(whole);
  ASSERT_TRUE(back.has_value());
  EXPECT_TRUE(SameRecord(*back, SampleRecord()));
  const std::vector<TRunRecord> steps = SampleSteps();
  EXPECT_FALSE(ParseRunRecord(whole + FormatRunRecordEntry(steps[0], steps[1], EndingCheck(whole))).has_value());
}

// What a kill or a power cut can leave of the last append, and what only damage can leave.
struct TornRow {
  const char* name;
  // The journal of SampleSteps and where each step ends, to the texts to read and the step
  // each should give (-1: refused).
  std::vector<std::pair<std::string, int>> (*texts)(const std::string& journal, const std::vector<std::size_t>& ends);
  friend void PrintTo(const TornRow& r, std::ostream* os) { *os << r.name; }
};

class TornJournal : public testing::TestWithParam<TornRow> {};

TEST_P(TornJournal, ReadsAsTheStateBeforeTheAppendOrNotAtAll) {
  const std::vector<TRunRecord> steps = SampleSteps();
  std::vector<std::size_t> ends;
  const std::string journal = Journal(steps, &ends);
  for (const auto& [text, step] : GetParam().texts(journal, ends)) {
    SCOPED_TRACE(testing::PrintToString(text.substr(std::min(text.size(), ends[ends.size() - 2]))));
    const std::optional<TRunRecord> back = ParseRunRecord(text);
    if (step < 0) {
      EXPECT_FALSE(back.has_value());
    } else {
      ASSERT_TRUE(back.has_value());
      EXPECT_TRUE(SameRecord(*back, steps[static_cast<std::size_t>(step)]));
    }
  }
}

constexpr int kLastStep = 3;

INSTANTIATE_TEST_SUITE_P(Cases, TornJournal,
                         testing::Values(
                             TornRow{"CutAtEveryByteOfTheLastEntry",
                                     [](const std::string& j, const std::vector<std::size_t>& ends) {
                                       std::vector<std::pair<std::string, int>> texts;
                                       for (std::size_t at = ends[kLastStep - 1]; at < ends[kLastStep]; ++at)
                                         texts.emplace_back(j.substr(0, at), kLastStep - 1);
                                       texts.emplace_back(j, kLastStep);
                                       return texts;
                                     }},
                             TornRow{"CutAtEveryByteOfAnEntryWithALongLine",
                                     [](const std::string& j, const std::vector<std::size_t>& ends) {
                                       std::vector<std::pair<std::string, int>> texts;
                                       for (std::size_t at = ends[1]; at < ends[2]; ++at)
                                         texts.emplace_back(j.substr(0, at), 1);
                                       return texts;
                                     }},
                             TornRow{"LastEntryFailingItsCheck",
                                     [](const std::string& j, const std::vector<std::size_t>&) {
                                       std::string bad = j;
                                       bad[bad.size() - 2] = bad[bad.size() - 2] == '0' ? '1' : '0';
                                       return std::vector<std::pair<std::string, int>>{{bad, kLastStep - 1}};
                                     }},
                             TornRow{"LastEntryWithAByteChanged",
                                     [](const std::string& j, const std::vector<std::size_t>&) {
                                       return std::vector<std::pair<std::string, int>>{
                                           {Replaced(j, "category 39 next 3", "category 39 next 4"), kLastStep - 1}};
                                     }},
                             // A power cut can leave the size an append gave without its bytes.
                             TornRow{"LastEntryAsZeros",
                                     [](const std::string& j, const std::vector<std::size_t>& ends) {
                                       std::string zeros = j;
                                       std::fill(zeros.begin() + static_cast<std::ptrdiff_t>(ends[kLastStep - 1]),
                                                 zeros.end(), '\0');
                                       return std::vector<std::pair<std::string, int>>{{zeros, kLastStep - 1}};
                                     }},
                             // Bytes after a failing entry: the file was damaged where no append was going on, and the
                             // entries after it may count lines the state before it does not.
                             TornRow{"AnEntryAfterABadOne",
                                     [](const std::string& j, const std::vector<std::size_t>& ends) {
                                       std::string bad = j;
                                       bad[ends[2] - 2] = bad[ends[2] - 2] == '0' ? '1' : '0';
                                       return std::vector<std::pair<std::string, int>>{{bad, -1}};
                                     }},
                             TornRow{"AnEntryAfterACutOne",
                                     [](const std::string& j, const std::vector<std::size_t>& ends) {
                                       return std::vector<std::pair<std::string, int>>{
                                           {j.substr(0, ends[2] - 5) + j.substr(ends[2]), -1}};
                                     }},
                             TornRow{"EntriesInAnotherOrder",
                                     [](const std::string& j, const std::vector<std::size_t>& ends) {
                                       const std::string swapped =
                                           j.substr(0, ends[0]) + j.substr(ends[1], ends[2] - ends[1]) +
                                           j.substr(ends[0], ends[1] - ends[0]) + j.substr(ends[2]);
                                       return std::vector<std::pair<std::string, int>>{{swapped, -1}};
                                     }},
                             TornRow{"ASnapshotCutShort",
                                     [](const std::string& j, const std::vector<std::size_t>& ends) {
                                       return std::vector<std::pair<std::string, int>>{{j.substr(0, ends[0] - 1), -1}};
                                     }}),
                         [](const auto& info) { return std::string(info.param.name); });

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
