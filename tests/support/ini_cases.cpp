// The tricky ini files: quotes, blanks, duplicates, comments, line ends, double-byte names.
#include "ini_cases.h"

#include "test_env.h"

namespace sorvik::test {

// The table is built at the first call and lives until the program ends, so references to it stay
// valid. Being local to the function, it is also ready for a caller that runs while other files'
// globals are still being initialised.
const std::vector<IniCase>& IniCases() {
  // Each row gives name, file bytes, section, key and expected value. An entry with nothing after
  // "=" expects "", an absent one nullopt, and the two must not be mixed up. Only the row looking
  // for "ヂ" sets the last field, needsJapaneseCodePage; the others keep its default of false.
  static const std::vector<IniCase> cases = {
      {"BlanksAroundKeyAndValue", "[S]\r\n  k \t=  v w  \r\n", "S", "k", "v w"},
      {"SectionAndKeyInOtherLetterCase", "[TSetup]\r\nTimeOut_Text=30\r\n", "tsetup", "TIMEOUT_TEXT", "30"},
      {"BlanksAroundSectionHeader", "  [S]  \r\nk=1\r\n", "S", "k", "1"},
      {"DoubleQuotesRemoved", "[S]\r\nk = \" a b \"\r\n", "S", "k", " a b "},
      {"SingleQuotesRemoved", "[S]\r\nk='x'\r\n", "S", "k", "x"},
      {"UnpairedQuotesKept", "[S]\r\nk=\"x'\r\n", "S", "k", "\"x'"},
      {"InnerQuotesKept", "[S]\r\nk=a\"b\"\r\n", "S", "k", "a\"b\""},
      {"EqualsSignInValue", "[S]\r\nk=a=b\r\n", "S", "k", "a=b"},
      {"EmptyValue", "[S]\r\nk=\r\n", "S", "k", ""},
      {"DuplicateKeyFirstWins", "[S]\r\nk=1\r\nK=2\r\n", "S", "k", "1"},
      {"DuplicateSectionFirstWins", "[S]\r\nk=1\r\n[s]\r\nk=2\r\n", "S", "k", "1"},
      {"CommentLineIsNoEntry", "[S]\r\n;k=1\r\nk=2\r\n", "S", "k", "2"},
      {"CommentedOutOnly", "[S]\r\n;k=1\r\n", "S", "k", std::nullopt},
      {"KeyOfAnotherSection", "[S]\r\na=1\r\n[T]\r\nk=2\r\n", "S", "k", std::nullopt},
      {"EntryBeforeAnySection", "k=0\r\n[S]\r\n", "S", "k", std::nullopt},
      {"LfLineEnds", "[S]\nk = v\n", "S", "k", "v"},
      {"MixedLineEnds", "[S]\r\na=1\nk=v\r\n", "S", "k", "v"},
      {"LastLineWithoutLineEnd", "[S]\r\nk=v", "S", "k", "v"},
      {"CodePage932Value", "[S]\r\nk=" + Sj("図書館") + "\r\n", "S", "k", Sj("図書館")},
      {"ValueEndingInTrailByteBackslash", "[S]\r\nk=" + Sj("表") + "\r\n", "S", "k", Sj("表")},
      // "ア" and "ヂ" differ only in a second byte that looks like "A" and "a".
      {"TrailByteLikeALetterIsNotCaseFolded", "[" + Sj("ア") + "]\r\nk=1\r\n", Sj("ヂ"), "k", std::nullopt, true},
      {"DoubleByteSectionName", "[" + Sj("ア") + "]\r\nk=1\r\n", Sj("ア"), "K", "1"},
  };
  return cases;
}

}  // namespace sorvik::test
