// Ini files with the Windows profile rules, on both platforms: lookups, one-key edits, and the file replaced whole.
#include "support/settings/ini_file.h"

#include <gmock/gmock.h>

#include <chrono>
#include <filesystem>

#include "test_env.h"

namespace sorvik {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::Sj;
using test::WriteBytes;

// Written the way Windows writes and people edit host settings: CR LF, blanks around "=", a
// comment, letter case that differs from the reader's.
const std::string kHostIni =
    "; Quirvo settings\r\n"
    "[TSetup]\r\n"
    "DataDir_Text = /home/u/Quirvo data \r\n"
    "useproxy_checked=True\r\n"
    "TimeOut_Text\t=\t30\r\n"
    "\r\n"
    "[Other]\r\n"
    "TimeOut_Text=99\r\n";

// A std::nullopt in expected means no such entry, and an empty string means an entry whose value
// is empty. Comparing optionals keeps the two apart, as the row EmptyValueIsAValue needs: "k="
// gives "", not nothing.
struct LookupRow {
  const char* name;
  std::string text;
  std::string section;
  std::string key;
  std::optional<std::string> expected;
  // GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it a
  // failing row would be shown as a dump of the struct's bytes.
  friend void PrintTo(const LookupRow& r, std::ostream* os) { *os << r.name; }
};

class ProfileLookup : public testing::TestWithParam<LookupRow> {};

TEST_P(ProfileLookup, FindsValueOrNothing) {
  const LookupRow& r = GetParam();
  EXPECT_EQ(FindProfileValue(r.text, r.section, r.key), r.expected);
  // The same answer must come from both ways in: the direct lookup, and the section parsed whole
  // and then asked for the key. A rule on duplicates, quotes or letter case that is changed in one
  // and not in the other fails here.
  EXPECT_EQ(FindProfileSection(r.text, r.section).Value(r.key), r.expected) << "the section read whole";
}

// A row's name becomes part of the test's name, so it must be unique in the table and made of
// letters, digits and underscores. Several rows mark the edge of a rule: 'x' loses its quotes, but
// "x' keeps both because they differ, and a lone quote stays because it cannot open and close at
// once.
INSTANTIATE_TEST_SUITE_P(
    Rows, ProfileLookup,
    testing::Values(
        LookupRow{"BlanksAroundValueAreNotPartOfIt", kHostIni, "TSetup", "DataDir_Text", "/home/u/Quirvo data"},
        LookupRow{"KeyInOtherLetterCase", kHostIni, "TSetup", "UseProxy_Checked", "True"},
        LookupRow{"SectionInOtherLetterCase", kHostIni, "TSETUP", "timeout_text", "30"},
        LookupRow{"TabsAroundEqualsSign", kHostIni, "TSetup", "TimeOut_Text", "30"},
        LookupRow{"KeyOfAnotherSectionNotSeen", kHostIni, "TSetup", "Missing", std::nullopt},
        LookupRow{"MissingSection", kHostIni, "Setting", "count", std::nullopt},
        LookupRow{"EmptyText", "", "TSetup", "DataDir_Text", std::nullopt},
        LookupRow{"EmptyValueIsAValue", "[S]\r\nk=\r\n", "S", "k", ""},
        LookupRow{"FirstDuplicateKeyWins", "[S]\r\nk=1\r\nK=2\r\n", "S", "k", "1"},
        LookupRow{"OnlyFirstSectionOfANameCounts", "[S]\r\na=1\r\n[s]\r\nb=2\r\n", "S", "b", std::nullopt},
        LookupRow{"CommentLineIsNoEntry", "[S]\r\n;k=1\r\nk=2\r\n", "S", "k", "2"},
        LookupRow{"EntryBeforeAnySectionIgnored", "k=0\r\n[S]\r\n", "S", "k", std::nullopt},
        LookupRow{"IndentedSectionHeader", "  [S]  \r\nk=1\r\n", "S", "k", "1"},
        LookupRow{"LfOnlyLines", "[S]\nk = v\n", "S", "k", "v"},
        LookupRow{"LastLineWithoutLineEnd", "[S]\r\nk=v", "S", "k", "v"},
        LookupRow{"DoubleQuotesRemoved", "[S]\r\nk = \" a b \"\r\n", "S", "k", " a b "},
        LookupRow{"SingleQuotesRemoved", "[S]\r\nk='x'\r\n", "S", "k", "x"},
        LookupRow{"UnpairedQuotesKept", "[S]\r\nk=\"x'\r\n", "S", "k", "\"x'"},
        LookupRow{"LoneQuoteKept", "[S]\r\nk=\"\r\n", "S", "k", "\""},
        LookupRow{"InnerQuotesKept", "[S]\r\nk=a\"b\"\r\n", "S", "k", "a\"b\""},
        LookupRow{"ValueWithEqualsSign", "[S]\r\nk=a=b\r\n", "S", "k", "a=b"},
        LookupRow{"CodePage932Value", "[S]\r\nk=" + Sj("図書館　") + "\r\n", "S", "k", Sj("図書館　")},
        // "ア" and "ヂ" differ only in a second byte that looks like "A" and "a".
        LookupRow{"DoubleByteNamesNotCaseFolded", "[" + Sj("ア") + "]\r\nk=1\r\n", Sj("ヂ"), "k", std::nullopt},
        LookupRow{"DoubleByteNameMatches", "[" + Sj("ア") + "]\r\nk=1\r\n", Sj("ア"), "K", "1"},
        // Saved by Notepad as "UTF-8 with BOM": the section on the first line is still found.
        LookupRow{"ByteOrderMarkBeforeTheFirstSection", "\xEF\xBB\xBF[Site]\r\nRoot=http://x\r\n", "Site", "Root",
                  "http://x"},
        LookupRow{"ByteOrderMarkOnlyAtTheStart", "[S]\r\n\xEF\xBB\xBFk=1\r\n", "S", "k", std::nullopt}),
    [](const auto& info) { return info.param.name; });

// The expected field holds the whole text after the edit, so a row also fails when a comment, a
// blank line, a line end or another section changes.
struct EditRow {
  const char* name;
  std::string text;
  std::string section;
  std::string key;
  std::string value;
  std::string expected;
  friend void PrintTo(const EditRow& r, std::ostream* os) { *os << r.name; }
};

class ProfileEdit : public testing::TestWithParam<EditRow> {};

TEST_P(ProfileEdit, ChangesOneEntryAndNothingElse) {
  const EditRow& r = GetParam();
  EXPECT_EQ(SetProfileValue(r.text, r.section, r.key, r.value), r.expected);
}

// The blanks around the equals sign stay, and what follows them is replaced up to the line end: k
// = "x" with a blank behind it becomes k = y. A new key goes below the section's last line that is
// not blank, so Checked0=True lands between count=40 and the empty line. Added lines end as the
// text's own lines do, and with CR LF when the text is empty.
INSTANTIATE_TEST_SUITE_P(
    Rows, ProfileEdit,
    testing::Values(
        EditRow{"ValueReplacedInPlace", kHostIni, "tsetup", "DATADIR_TEXT", "/srv/q",
                "; Quirvo settings\r\n[TSetup]\r\nDataDir_Text = /srv/q\r\nuseproxy_checked=True\r\n"
                "TimeOut_Text\t=\t30\r\n\r\n[Other]\r\nTimeOut_Text=99\r\n"},
        EditRow{"MissingKeyAddedAfterSectionsLastLine", "[Setting]\r\ncount=40\r\n\r\n[TFormDLL]\r\nFormVersion=0\r\n",
                "Setting", "Checked0", "True",
                "[Setting]\r\ncount=40\r\nChecked0=True\r\n\r\n[TFormDLL]\r\nFormVersion=0\r\n"},
        EditRow{"KeyAddedToEmptySection", "[S]\r\n[T]\r\n", "S", "k", "v", "[S]\r\nk=v\r\n[T]\r\n"},
        EditRow{"MissingSectionAddedAtEnd", "[S]\r\na=1\r\n", "T", "k", "v", "[S]\r\na=1\r\n[T]\r\nk=v\r\n"},
        EditRow{"NewTextWrittenWithCrLf", "", "Setting", "count", "40", "[Setting]\r\ncount=40\r\n"},
        EditRow{"LfTextStaysLf", "[S]\na=1\n", "S", "b", "2", "[S]\na=1\nb=2\n"},
        EditRow{"LastLineWithoutLineEndGetsOne", "[S]\r\na=1", "S", "b", "2", "[S]\r\na=1\r\nb=2\r\n"},
        EditRow{"SectionAddedAfterLineWithoutLineEnd", "[S]\r\na=1", "T", "k", "v", "[S]\r\na=1\r\n[T]\r\nk=v\r\n"},
        // A CR without its LF ends no line: the new entry still gets a line of its own.
        EditRow{"LastLineEndingInALoneCrGetsALineEnd", "[S]\r\na=1\r", "S", "b", "2", "[S]\r\na=1\r\r\nb=2\r\n"},
        EditRow{"LastLineKeepsHavingNoLineEnd", "[S]\r\nk=1", "S", "k", "2", "[S]\r\nk=2"},
        EditRow{"OnlyFirstDuplicateChanged", "[S]\r\nk=1\r\nk=2\r\n", "S", "k", "3", "[S]\r\nk=3\r\nk=2\r\n"},
        EditRow{"EmptyValueFilled", "[S]\r\nk=\r\n", "S", "k", "v", "[S]\r\nk=v\r\n"},
        EditRow{"QuotedValueReplacedWhole", "[S]\r\nk = \"x\" \r\n", "S", "k", "y", "[S]\r\nk = y\r\n"},
        EditRow{"CommentedKeyLeftAlone", "[S]\r\n;k=1\r\n", "S", "k", "2", "[S]\r\n;k=1\r\nk=2\r\n"},
        EditRow{"ByteOrderMarkKeptAndItsSectionEdited", "\xEF\xBB\xBF[S]\r\nk=1\r\n", "S", "k", "2",
                "\xEF\xBB\xBF[S]\r\nk=2\r\n"},
        EditRow{"SectionAddedAfterAByteOrderMarkAlone", "\xEF\xBB\xBF", "S", "k", "v", "\xEF\xBB\xBF[S]\r\nk=v\r\n"},
        EditRow{"SecondSectionOfNameUntouched", "[S]\r\na=1\r\n[S]\r\nk=1\r\n", "S", "k", "2",
                "[S]\r\na=1\r\nk=2\r\n[S]\r\nk=1\r\n"}),
    [](const auto& info) { return info.param.name; });

// Several entries in one pass give what setting them one after another gives.
struct EditManyRow {
  const char* name;
  std::string text;
  // The order matters: new keys are added in it, and of two entries with the same key the later
  // value wins.
  std::vector<TProfileEntry> entries;
  std::string expected;
  friend void PrintTo(const EditManyRow& r, std::ostream* os) { *os << r.name; }
};

class ProfileEditMany : public testing::TestWithParam<EditManyRow> {};

TEST_P(ProfileEditMany, SameAsOneAfterAnother) {
  const EditManyRow& r = GetParam();
  std::string oneByOne = r.text;
  // Each result feeds the next call, so a later entry sees the lines that earlier ones added. With
  // a=1, b=2 and A=3, the third call finds a=1 and turns it into a=3, above b=2 and with the key's
  // first spelling.
  for (const TProfileEntry& e : r.entries) oneByOne = SetProfileValue(oneByOne, "Setting", e.Key, e.Value);
  EXPECT_EQ(oneByOne, r.expected) << "the row's own expectation";
  // The one-pass edit starts again from the untouched text. The loop's result is held against the
  // row first, so a mistake in the row can be told from a mistake in the one-pass edit.
  EXPECT_EQ(SetProfileValues(r.text, "Setting", r.entries), r.expected);
}

// Two sections here match the name Setting, as letter case does not count, and the first,
// [setting], is the one used. Checked2=x stands in the second, so setting Checked2 adds a line to
// the first, below CHECKED0 and above the blank line, and leaves the x alone.
const std::string kTicksIni =
    "[Site]\r\nRoot=http://x\r\n"
    "[setting]\r\n; stored ticks\r\nChecked1 = True \r\ncount=3\r\nCHECKED0=False\r\n\r\n"
    "[TFormDLL]\r\nFormVersion=0\r\n"
    "[Setting]\r\nChecked2=x\r\n";

// In LastLineWithoutLineEnd, replacing k alone would leave "k=2" with no line end. Adding j has to
// end that line first, with the LF the text already uses, which gives "k=2\nj=3\n".
INSTANTIATE_TEST_SUITE_P(
    Rows, ProfileEditMany,
    testing::Values(
        EditManyRow{"ReplacedInPlaceAndAddedAfterTheLastLine",
                    kTicksIni,
                    {{"count", "40"}, {"Checked0", "True"}, {"Checked1", "False"}, {"Checked2", "True"}},
                    "[Site]\r\nRoot=http://x\r\n"
                    "[setting]\r\n; stored ticks\r\nChecked1 = False\r\ncount=40\r\nCHECKED0=True\r\nChecked2=True\r\n"
                    "\r\n[TFormDLL]\r\nFormVersion=0\r\n"
                    "[Setting]\r\nChecked2=x\r\n"},
        EditManyRow{"NewFileInTheOrderGiven",
                    "",
                    {{"count", "2"}, {"Checked0", "True"}, {"Checked1", "False"}},
                    "[Setting]\r\ncount=2\r\nChecked0=True\r\nChecked1=False\r\n"},
        EditManyRow{"KeyGivenTwiceKeepsItsFirstPlaceAndLastValue",
                    "[Setting]\r\n",
                    {{"a", "1"}, {"b", "2"}, {"A", "3"}},
                    "[Setting]\r\na=3\r\nb=2\r\n"},
        EditManyRow{"LastLineWithoutLineEnd", "[Setting]\nk=1", {{"k", "2"}, {"j", "3"}}, "[Setting]\nk=2\nj=3\n"},
        EditManyRow{"SectionAddedAfterOthers",
                    "[Site]\r\nRoot=x",
                    {{"count", "1"}, {"Checked0", "True"}},
                    "[Site]\r\nRoot=x\r\n[Setting]\r\ncount=1\r\nChecked0=True\r\n"}),
    [](const auto& info) { return info.param.name; });

class IniFileOnDisk : public testing::Test {
 protected:
  void SetUp() override { dir_ = test::MakeDir("ini"); }

  fs::path dir_;
};

// A file can be out of reach in three ways here: it is absent, a folder has its name, or a regular
// file stands in the middle of its path. Reading raises no error for these; the caller gets its
// own default back.
TEST_F(IniFileOnDisk, MissingOrUnreadableFileGivesDefault) {
  EXPECT_EQ(ReadProfileString((dir_ / "none.ini").string(), "S", "k", "dflt"), "dflt");
  fs::create_directory(dir_ / "folder.ini");
  EXPECT_EQ(ReadProfileString((dir_ / "folder.ini").string(), "S", "k", "dflt"), "dflt");
  WriteBytes(dir_ / "plain", "x");
  EXPECT_EQ(ReadProfileString((dir_ / "plain" / "below.ini").string(), "S", "k", "dflt"), "dflt");
}

TEST_F(IniFileOnDisk, ReadsTheOneKeyOfAWindowsFile) {
  WriteBytes(dir_ / "Quirvo.ini", kHostIni);
  const std::string file = (dir_ / "Quirvo.ini").string();
  EXPECT_EQ(ReadProfileString(file, "TSetup", "DataDir_Text", ""), "/home/u/Quirvo data");
  // This key is not in the file, so the True comes from the default passed in.
  EXPECT_EQ(ReadProfileString(file, "TSetup", "CheckEdited_Checked", "True"), "True");
}

TEST_F(IniFileOnDisk, WriteCreatesFileAndKeepsOtherBytes) {
  const std::string file = (dir_ / "trc.ini").string();
  WriteProfileString(file, "Setting", "count", "40");
  // The second write has to find the section the first one made; otherwise the file would end up
  // with two [Setting] headers.
  WriteProfileString(file, "Setting", "Checked0", "True");
  EXPECT_EQ(ReadBytes(file), "[Setting]\r\ncount=40\r\nChecked0=True\r\n");

  WriteBytes(file, kHostIni);
  WriteProfileString(file, "Other", "timeout_text", "5");
  // The text ends in 99, CR and LF, four bytes that are cut off here and replaced by 5, CR and LF.
  // Everything before them must be as it was, even the key's spelling TimeOut_Text, although the
  // call said timeout_text.
  EXPECT_EQ(ReadBytes(file), kHostIni.substr(0, kHostIni.size() - 4) + "5\r\n");
}

TEST_F(IniFileOnDisk, SectionReadOnceAndEntriesWrittenInOneReplacement) {
  const std::string file = (dir_ / "trc.ini").string();
  WriteBytes(file, kTicksIni);
  // Here count is replaced within [setting] and Checked2=False becomes a new line there. That is
  // why Checked2 reads False below and not the x of the later [Setting].
  WriteProfileStrings(file, "Setting", {{"count", "40"}, {"Checked2", "False"}});
  const TProfileSection section = ReadProfileSection(file, "SETTING");
  EXPECT_EQ(section.Value("count"), "40");
  EXPECT_EQ(section.Value("checked0"), "False");
  EXPECT_EQ(section.Value("Checked2"), "False");
  // Root stands under [Site], and a section answers for its own entries alone.
  EXPECT_EQ(section.Value("Root"), std::nullopt);
  // A missing file gives a section without entries, not an error.
  EXPECT_EQ(ReadProfileSection((dir_ / "none.ini").string(), "Setting").Value("count"), std::nullopt);
}

// The window stores its page and ticks at every close; a file that already says so is not
// replaced. An old time stamp tells a file left alone from a replaced one.
struct UnchangedRow {
  const char* name;
  std::vector<TProfileEntry> entries;
  bool replaced;
  friend void PrintTo(const UnchangedRow& r, std::ostream* os) { *os << r.name; }
};

// The rows are read against the text in the test below. COUNT with 3 finds count=3, so there is
// nothing to store, and the key's other spelling is no reason to write. Checked3 is not in that
// text, so it counts as a change.
const UnchangedRow kUnchangedRows[] = {
    {"SameValues", {{"count", "3"}, {"Checked1", "False"}}, false},
    {"SameValueInAnotherLetterCaseOfTheKey", {{"COUNT", "3"}}, false},
    {"OneValueChanged", {{"count", "3"}, {"Checked1", "True"}}, true},
    {"ANewKey", {{"Checked3", "True"}}, true},
};

// IniFileOnDisk already derives from testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would bring in a second testing::Test base.
class IniUnchanged : public IniFileOnDisk, public testing::WithParamInterface<UnchangedRow> {};

TEST_P(IniUnchanged, IsLeftAloneAndAChangeReplacesIt) {
  const std::string text = "[Setting]\r\ncount=3\r\nChecked0=True\r\nChecked1=False\r\n";
  const fs::path file = dir_ / "trc.ini";
  WriteBytes(file, text);
  // Whole seconds: every file system keeps those as they are given.
  const auto old =
      std::chrono::floor<std::chrono::seconds>(fs::file_time_type::clock::now() - std::chrono::hours(24 * 365));
  // This has to follow WriteBytes, which sets the time to now, and come before the call under
  // test. A year is far enough back that a replaced file cannot end up with the same time by
  // chance.
  fs::last_write_time(file, old);
  WriteProfileStrings(file.string(), "Setting", GetParam().entries);
  // Both checks compare one bool with another, so a row fails on a needless write as well as on a
  // missing one.
  EXPECT_EQ(fs::last_write_time(file) != old, GetParam().replaced);
  EXPECT_EQ(ReadBytes(file) != text, GetParam().replaced);
}

INSTANTIATE_TEST_SUITE_P(Rows, IniUnchanged, testing::ValuesIn(kUnchangedRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(IniFileOnDisk, RelativeNameResolvesAgainstCurrentDirectory) {
  fs::create_directory(dir_ / "plugin");
  const fs::path before = fs::current_path();
  fs::current_path(dir_ / "plugin");
  WriteProfileString("../trc.ini", "Setting", "count", "40");
  // The file is read back before the current directory is restored, as "../trc.ini" would name
  // another place afterwards.
  std::string readBack = ReadProfileString("../trc.ini", "setting", "COUNT", "");
  // The current directory belongs to the whole process, so it is put back before the checks and
  // later tests do not start in this folder.
  fs::current_path(before);
  EXPECT_EQ(readBack, "40");
  EXPECT_TRUE(fs::exists(dir_ / "trc.ini"));
}

struct WriteFailureRow {
  const char* name;
  // Sets up the obstacle inside dir, if the case needs one on disk, before the test counts what
  // the folder holds.
  std::function<std::string(const fs::path& dir)> prepare;  // returns the ini file name to write
  friend void PrintTo(const WriteFailureRow& r, std::ostream* os) { *os << r.name; }
};

class IniWriteFailure : public testing::TestWithParam<WriteFailureRow> {};

// Failures made without read-only tricks, which do not stop root.
TEST_P(IniWriteFailure, RaisesCannotWriteWithTheFileNameAndChangesNothing) {
  const fs::path dir = test::MakeDir("failing");
  const std::string file = GetParam().prepare(dir);
  // Counted after prepare has run, so the obstacle is part of the number. A temporary file left
  // behind by a failed write would raise the count at the end. The default-constructed iterator is
  // the end of the walk.
  const auto before = std::distance(fs::recursive_directory_iterator(dir), fs::recursive_directory_iterator());
  try {
    WriteProfileString(file, "Setting", "count", "40");
    // Reached when the write raised nothing. The failure is not fatal, so the checks after the
    // catch still run.
    ADD_FAILURE() << "no error";
  } catch (const IniWriteError& e) {
    // The message starts with the name exactly as it was passed in, followed by the text in code
    // page 932.
    EXPECT_EQ(e.what(), file + Sj(" に書き込めません"));
  }
  EXPECT_THROW(WriteProfileStrings(file, "Setting", {{"count", "40"}, {"Checked0", "True"}}), IniWriteError);
  EXPECT_EQ(std::distance(fs::recursive_directory_iterator(dir), fs::recursive_directory_iterator()), before);
}

// MissingFolder puts nothing on disk: the writer must raise an error and not create the folder
// "gone", which would change the count.
INSTANTIATE_TEST_SUITE_P(
    Rows, IniWriteFailure,
    testing::Values(WriteFailureRow{"DirectoryWhereTheFileShouldBe",
                                    [](const fs::path& d) { return test::DirectoryInPlaceOf(d, "trc.ini"); }},
                    WriteFailureRow{"PathBelowARegularFile",
                                    [](const fs::path& d) { return test::PathBelowARegularFile(d, "trc.ini"); }},
                    WriteFailureRow{"MissingFolder",
                                    [](const fs::path& d) { return (d / "gone" / "trc.ini").string(); }}),
    [](const auto& info) { return info.param.name; });

// -- ini files as other editors and programs leave them: encodings and sizes

struct StoredIniRow {
  const char* name;
  std::string bytes;                 // the whole file
  const char* key;                   // in section "Setting"
  std::optional<std::string> value;  // what it reads as; nothing: the file is refused unread
  friend void PrintTo(const StoredIniRow& r, std::ostream* os) { *os << r.name; }
};

const std::string kBom = "\xEF\xBB\xBF";
// Padding to `size` bytes in all with one comment line.
std::string PaddedTo(std::string head, std::size_t size) {
  head += ";";
  // The 2 leaves room for the final CR LF. A head of 20 bytes is 21 with the semicolon, then come
  // size - 23 times x, and the line end brings the total to size. The size must be at least the
  // head's length plus 3, or the unsigned subtraction wraps round.
  head.append(size - head.size() - 2, 'x');
  return head + "\r\n";
}

// ASCII `text` as UTF-16 with its byte order mark: little-endian as Notepad's "Unicode", or big-endian.
std::string Utf16Of(const std::string& text, bool big = false) {
  std::string out = big ? "\xFE\xFF" : "\xFF\xFE";
  // The braces build a string of exactly two chars, so the zero byte is kept. "[" becomes 5B 00,
  // or 00 5B when big is set. The high byte is fixed at zero, which is why the text must be ASCII.
  for (char c : text) out += big ? std::string{'\0', c} : std::string{c, '\0'};
  return out;
}

class StoredIni : public testing::TestWithParam<StoredIniRow> {};

TEST_P(StoredIni, ReadsOrIsRefusedAndLeftUntouched) {
  const StoredIniRow& r = GetParam();
  // The row's name is part of the folder's name, so rows do not share a file.
  const fs::path path = test::MakeDir(std::string("stored-") + r.name) / "trc.ini";
  WriteBytes(path, r.bytes);

  const TIniFileText read = ReadIniFile(path.string());
  // Reading does not raise an error for a refused file. It gives the fallback, as for a missing
  // one, and the reason is found in Problem.
  EXPECT_EQ(ReadProfileString(path.string(), "Setting", r.key, "fallback"), r.value.value_or("fallback"));
  if (r.value) {
    EXPECT_EQ(read.Problem, "");
    WriteProfileString(path.string(), "Setting", r.key, "9");
    // Three bytes cover the whole UTF-8 mark, or the two-byte UTF-16 mark and one byte of the
    // first character.
    EXPECT_EQ(ReadBytes(path).substr(0, 3), r.bytes.substr(0, 3)) << "the file's first bytes stay";
    EXPECT_EQ(ReadProfileString(path.string(), "Setting", r.key, ""), "9");
  } else {
    EXPECT_EQ(read.Problem, path.string() + Sj(" を読み込めません: 1048576 バイトを超えています"));
    // A write builds the new file from the old text. With that text refused, going on would lose
    // the file's other entries, so the write has to raise an error and leave the bytes alone.
    EXPECT_THROW(WriteProfileString(path.string(), "Setting", r.key, "written"), IniWriteError);
    EXPECT_EQ(ReadBytes(path), r.bytes);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, StoredIni,
    testing::Values(
        // Notepad's "UTF-8 with BOM".
        StoredIniRow{"ByteOrderMarkBeforeTheSection", kBom + "[Setting]\r\ncount=6\r\n", "count", "6"},
        // Notepad's "Unicode", and the other byte order.
        StoredIniRow{"Utf16LittleEndian", Utf16Of("[Setting]\r\ncount=6\r\n"), "count", "6"},
        StoredIniRow{"Utf16BigEndian", Utf16Of("[Setting]\r\ncount=6\r\n", true), "count", "6"},
        StoredIniRow{"AtTheBound", PaddedTo("[Setting]\r\ncount=6\r\n", kMaxIniFileSize), "count", "6"},
        // A 1 GB file once took twice its size in memory and was rewritten whole at every close.
        StoredIniRow{"PastTheBound", PaddedTo("[Setting]\r\ncount=6\r\n", kMaxIniFileSize + 1), "count", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// A UTF-16 file's Japanese text reads as code page 932, and a write keeps the file UTF-16 with the
// text it did not touch as it was.
TEST(StoredIniUtf16, JapaneseReadsAsCp932AndAWriteKeepsTheFileUtf16) {
  // The bytes are put together from three pieces. Utf16Of handles ASCII alone, so the two
  // characters are spelled out with the low byte first: U+5C0F is 0F 5C. The substr(2) drops the
  // mark that the second Utf16Of call puts in front.
  const fs::path path = test::MakeDir("utf16-japanese") / "Quirvo.ini";
  // DataDir_Text=小説: U+5C0F U+8AAC.
  const std::string bytes = Utf16Of("[TSetup]\r\nDataDir_Text=") + "\x0F\x5C\xAC\x8A" + Utf16Of("\r\n").substr(2);
  WriteBytes(path, bytes);
  EXPECT_EQ(ReadProfileString(path.string(), "tsetup", "DataDir_Text", ""), Sj("小説"));
  WriteProfileString(path.string(), "TSetup", "TimeOut_Text", "5");
  // The new line is appended in the file's own byte order and without a second mark, and the bytes
  // before it, the Japanese value among them, are the same as before.
  EXPECT_EQ(ReadBytes(path), bytes + Utf16Of("TimeOut_Text=5\r\n").substr(2));
}

// One that the conversion cannot give back byte for byte (an odd last byte) is still read, but never
// replaced by what the conversion made of it.
TEST(StoredIniUtf16, OneThatDoesNotConvertBackIsReadButNotWritten) {
  const fs::path path = test::MakeDir("utf16-odd") / "trc.ini";
  // The mark and 20 characters make 42 bytes, and the x makes 43, so the last byte is half a
  // character.
  const std::string bytes = Utf16Of("[Setting]\r\ncount=6\r\n") + "x";
  WriteBytes(path, bytes);
  EXPECT_EQ(ReadProfileString(path.string(), "Setting", "count", ""), "6");
  // The key exists and the file is small, so the odd byte is what stops this write: converted
  // back, the text would come out without it or with something else in its place.
  EXPECT_THROW(WriteProfileString(path.string(), "Setting", "count", "7"), IniWriteError);
  EXPECT_EQ(ReadBytes(path), bytes);
}

}  // namespace
}  // namespace sorvik
