// sorvik-inspect list, detail and line on the fixture pages, compared with the golden files.
#include <gmock/gmock.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>

#include "book_fixtures.h"
#include "support/text/cp932.h"

namespace sorvik {
namespace {

namespace fs = std::filesystem;

// The fixture page in code page 932, in the test's folder.
std::string Page(const std::string& name) {
  // The page bytes are copied as the fixture holds them, with no conversion, because the tool is
  // run on a file path and the golden files are compared byte for byte.
  const fs::path path = test::TestDir() / name;
  test::WriteBytes(path, test::Fixture(name));
  return path.string();
}

// Makes one shell word of any argument. Inside single quotes the shell takes each character
// literally except the quote itself, so a quote closes the word, adds an escaped one and opens it
// again: it's becomes 'it'\''s'. Without this, the semicolons in the list line would end the
// command.
std::string Quote(const std::string& arg) {
  std::string q = "'";
  for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// A status of -1 means no exit code was obtained: popen failed, or the shell did not exit
// normally. Expected codes are 0 and above, so -1 matches none of them.
struct Outcome {
  std::string out;
  int status = -1;
};

// Runs the tool in the test's folder, so a master file written by mistake would show up there;
// `withErrors` adds what it writes to stderr to the output.
Outcome Inspect(const std::vector<std::string>& args, bool withErrors = false) {
  // With && the tool does not run when the folder cannot be entered; the shell then returns a
  // nonzero status instead of running it elsewhere.
  std::string cmd = "cd " + Quote(test::TestDir().string()) + " && " + Quote(SORVIK_INSPECT_PATH);
  for (const std::string& a : args) cmd += " " + Quote(a);
  if (withErrors) cmd += " 2>&1";
  Outcome r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  // Read to the end of the output before pclose: closing the pipe early could cut the tool off in
  // the middle of a write and change its status.
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

// The files Sorvik writes in code page 932, shown as a Linux terminal reads them: UTF-8, LF.
TEST(InspectShow, ShowsACodePage932FileAsUtf8Lines) {
  const fs::path file = test::TestDir() / "QuirvoMas.csv";
  // The 0x81 is added after the conversion because it is half a character: a lead byte of code
  // page 932 with no second byte. It must come out as U+FFFD, the bytes EF BF BD, and not be
  // dropped.
  test::WriteBytes(file, Utf8ToCp932("\"月影の剣客\",小説\r\n--- END ---\r\n") + "\x81");
  const Outcome shown = Inspect({"show", file.string()});
  EXPECT_EQ(shown.status, 0);
  EXPECT_EQ(shown.out, "\"月影の剣客\",小説\n--- END ---\n\xEF\xBF\xBD");
  EXPECT_EQ(Inspect({"show", (test::TestDir() / "none.csv").string()}).status, 1);
}

const std::vector<std::string> kBookOptions = {
    "--list-line", "山田太郎;東京書房/発売 ;1500円;B913;x;4-1234-5678-9 注記",
    "--category",  "32",
    "--date",      "20030408",
    "--title",     "本の題名",
    "--url",       "http://www.example.jp/trc/d/4123456789.htm"};

// The second line is a parameter because the two golden lines differ in it. The file may be "-",
// which stands for a detail page that could not be fetched.
std::vector<std::string> LineArgs(const std::string& file, const std::string& secondLine) {
  std::vector<std::string> args{"line", file, "--raw", "--second-line", secondLine};
  args.insert(args.end(), kBookOptions.begin(), kBookOptions.end());
  return args;
}

TEST(InspectBooks, ListGivesEveryEntryInOrder) {
  Outcome r = Inspect({"list", Page("list_two_entries.html"), "--raw"});
  EXPECT_EQ(r.status, 0);
  // The scanner's own test compares its entries with this same golden file, so a change to the
  // file has to suit both.
  EXPECT_EQ(r.out, test::Fixture("list_two_entries.entries"));
}

TEST(InspectBooks, DetailGivesEveryFieldInColumnOrder) {
  Outcome r =
      Inspect({"detail", Page("detail_sample.html"), "--raw", "--title", "本の題名", "--second-line", "サンプル文庫"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, test::Fixture("detail_sample.fields"));
}

TEST(InspectBooks, DetailForAPersonIsUtf8) {
  Outcome r = Inspect({"detail", Page("detail_sample.html")});
  EXPECT_EQ(r.status, 0);
  EXPECT_THAT(r.out, testing::HasSubstr("FIELD  Author          \"山田太郎\"\n"));
  EXPECT_THAT(r.out, testing::HasSubstr("FIELD  Pages           238\n"));
}

TEST(InspectBooks, LineWithTheDetailPageMatchesTheGoldenLineAndWritesNoFile) {
  Outcome r = Inspect(LineArgs(Page("detail_sample.html"), "サンプル文庫"));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, test::Fixture("detail_sample.line"));
  // The search starts one level above the test's folder, since the master file's place is derived
  // with "../" in the scanner tests; a file written beside the folder would be found too.
  for (const auto& entry : fs::recursive_directory_iterator(test::TestDir().parent_path())) {
    EXPECT_NE(entry.path().filename(), "QuirvoMas.csv");
    EXPECT_EQ(entry.path().filename().string().find("GetTRCData"), std::string::npos) << entry.path();
  }
}

TEST(InspectBooks, LineForAFailedFetchMatchesTheWorkedExample) {
  Outcome r = Inspect(LineArgs("-", "ハードカバー"));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, test::Fixture("no_detail_page.line"));
}

TEST(InspectBooks, BadArgumentsAreRefused) {
  // Status 2 is for a command line that lacks something (here category and date, below the file
  // for list); status 1 is for a value or file that is refused. Category 40 is one past the last
  // place, 39, and 20030230 would be 30 February.
  EXPECT_EQ(Inspect({"line", "-", "--list-line", "x"}).status, 2);
  EXPECT_EQ(Inspect({"line", "-", "--list-line", "x", "--category", "40", "--date", "20030408"}).status, 1);
  EXPECT_EQ(Inspect({"line", "-", "--list-line", "x", "--category", "1", "--date", "20030230"}).status, 1);
  EXPECT_EQ(Inspect({"detail", (test::TestDir() / "none.html").string()}).status, 1);
  EXPECT_EQ(Inspect({"list"}).status, 2);
}

// --category takes the check list's place, not the category's code: the usage and a refusal say so.
TEST(InspectBooks, TheCategoryIsTheCheckListsPlaceAndTheTextsSaySo) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    int status;
  } rows[] = {
      {"verb usage", {"line", "-", "--list-line", "x"}, 2},
      {"tool usage", {}, 2},
      {"refused code", {"line", "-", "--list-line", "x", "--category", "90", "--date", "20030408"}, 1},
  };
  for (const auto& row : rows) {
    // Stderr is merged in, so the texts are found whichever stream they go to.
    const Outcome r = Inspect(row.args, true);
    EXPECT_EQ(r.status, row.status) << row.name;
    EXPECT_THAT(r.out, testing::HasSubstr("place in the check list, 0 to 39")) << row.name;
    EXPECT_THAT(r.out, testing::HasSubstr("not its code")) << row.name;
  }
}

}  // namespace
}  // namespace sorvik
