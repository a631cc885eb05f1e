// Code page 932 through the system's tables: the same bytes whatever the system's own code page.
#include <gmock/gmock.h>

#include "support/platform/win32/windows_api.h"
#include "support/text/cp932.h"

namespace sorvik {
namespace {

struct RoundTripRow {
  const char* name;
  std::string utf8;
  std::string cp932;
  friend void PrintTo(const RoundTripRow& r, std::ostream* os) { *os << r.name; }
};

class CodePage932 : public testing::TestWithParam<RoundTripRow> {};

TEST_P(CodePage932, ConvertsBothWays) {
  EXPECT_EQ(Utf8ToCp932(GetParam().utf8), GetParam().cp932);
  EXPECT_EQ(Cp932ToUtf8(GetParam().cp932), GetParam().utf8);
}

// The bytes are written out so that the system's tables are checked, not our own conversion.
INSTANTIATE_TEST_SUITE_P(
    Texts, CodePage932,
    testing::Values(RoundTripRow{"Ascii", "TRC 2003", "TRC 2003"},
                    RoundTripRow{"Kanji", "図書館", "\x90\x7D\x8F\x91\x8A\xD9"},
                    RoundTripRow{"SecondByteIsABackslash", "表", "\x95\x5C"},
                    RoundTripRow{"FullWidthBlank", "\xE3\x80\x80", "\x81\x40"},
                    RoundTripRow{"HalfWidthKatakana", "ｶﾀｶﾅ", "\xB6\xC0\xB6\xC5"},
                    // The Windows forms of these differ from Shift_JIS's: the wave dash and the minus.
                    RoundTripRow{"FullWidthTilde", "\xEF\xBD\x9E", "\x81\x60"},
                    RoundTripRow{"FullWidthMinus", "\xEF\xBC\x8D", "\x81\x7C"},
                    RoundTripRow{"NecSpecial", "①", "\x87\x40"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CodePage932Lacks, ACharacterBecomesOneQuestionMarkWithoutLookAlikes) {
  EXPECT_EQ(Utf8ToCp932("caf\xC3\xA9"), "caf?") << "no best fit: é is not e";
  EXPECT_EQ(Utf8ToCp932("a\xF0\x9F\x98\x80"
                        "b"),
            "a?b")
      << "one for a character beyond the basic plane";
  EXPECT_EQ(Utf8ToCp932("\xED\x95\x9C"), "?") << "Hangul";
}

TEST(CodePage932Invalid, EachBadByteShowsAsOneReplacementAndTheRestIsRead) {
  // The single bytes the code page leaves undefined (Windows' own table gives them private
  // characters), as on Linux.
  for (const char* bad : {"\x80", "\xA0", "\xFD", "\xFE", "\xFF"}) {
    EXPECT_EQ(Cp932ToUtf8(std::string("a") + bad + "b"),
              "a\xEF\xBF\xBD"
              "b")
        << std::hex << (*bad & 0xFF);
  }
  EXPECT_EQ(Cp932ToUtf8("\x81\x20"
                        "x"),
            "\xEF\xBF\xBD x")
      << "a lead byte before a byte that cannot follow it";
  EXPECT_EQ(Cp932ToUtf8("ab\x88"), "ab\xEF\xBF\xBD") << "a lead byte at the very end";
  EXPECT_EQ(Utf8ToCp932("a\xC3"
                        "b"),
            "a?b")
      << "a broken UTF-8 sequence";
}

TEST(CodePage932Everywhere, EveryDoubleByteCharacterOfTheCodePageComesBack) {
  int characters = 0;
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsLeadByte(static_cast<unsigned char>(lead))) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
      const std::string utf8 = Cp932ToUtf8(bytes);
      if (utf8.find("\xEF\xBF\xBD") != std::string::npos) continue;  // no character at that place
      ++characters;
      // Some characters have two places (NEC and IBM extensions); the code page writes one of them.
      const std::string back = Utf8ToCp932(utf8);
      EXPECT_EQ(Cp932ToUtf8(back), utf8) << std::hex << lead << ' ' << trail;
    }
  }
  EXPECT_GT(characters, 7000) << "the system has the code page's table (ACP " << GetACP() << ")";
}

}  // namespace
}  // namespace sorvik
