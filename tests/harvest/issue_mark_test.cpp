// The issue mark's text form: read back exactly as written, and anything else is no mark.
#include "harvest/record/issue_mark.h"

#include <gmock/gmock.h>

#include "test_env.h"

namespace sorvik {
namespace {

TEST(IssueMark, ReadsBackWhatItWrote) {
  const std::string path = (test::MakeDir("mark") / "sorvik.issue").string();
  ASSERT_TRUE(WriteIssueMark(path, {1234, "20261213"}));
  // Asserted before use, since dereferencing an empty optional is undefined.
  const std::optional<TIssueName> read = ReadIssueMark(path);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->Number, 1234);
  EXPECT_EQ(read->Date, "20261213");
}

// The texts are an empty one, one short of its last character, one whose issue became 2234 under
// the old check, and one with a four-digit date above a borrowed check line.
TEST(IssueMark, AnythingButItsOwnFormIsNoMark) {
  const std::string whole = FormatIssueMark({1234, "20261213"});
  std::string flipped = whole;
  flipped[whole.find("1234")] = '2';
  for (const std::string& text : {std::string(), whole.substr(0, whole.size() - 1), flipped,
                                  "Sorvik issue 1\nissue 12 2026\n" + whole.substr(whole.find("check"))}) {
    EXPECT_FALSE(ParseIssueMark(text)) << text;
  }
  // Shows that the refusals above come from the changes, not from a parser that refuses
  // everything.
  EXPECT_TRUE(ParseIssueMark(whole));
}

TEST(IssueMark, AMissingMarkIsNone) { EXPECT_FALSE(ReadIssueMark((test::MakeDir("no-mark") / "x").string())); }

}  // namespace
}  // namespace sorvik
