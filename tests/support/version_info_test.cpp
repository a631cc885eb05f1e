// Version information: the block the build embeds, read back into TVersion, and crafted blocks.
#include "support/version/version_info.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "support/desktop/executable_path.h"
#include "support/version/version_block.h"
#include "test_env.h"

namespace sorvik {
namespace {

namespace fs = std::filesystem;
using test::Sj;

// None of these bytes is zero, so the value survives both the construction from a C string and a
// block whose parts are separated by NULs.
const std::string kJapanese932 = "\x11\x04\xA4\x03";  // language 0x0411, code page 0x03A4, each little-endian
const std::string kUsUnicode = "\x09\x04\xB0\x04";    // language 0x0409, code page 0x04B0
const std::string kTranslation = "\\VarFileInfo\\Translation";
// The table's name is the translation written as hex digits, language first: the bytes 11 04 A4 03
// read as 0411 and 03A4, giving 041103A4.
const std::string kTable = "\\StringFileInfo\\041103A4\\";
// The literal is split because a hex escape takes every hex digit after it: joined, the E of ELF
// would become part of \x7f.
const std::string kProgram =
    "\x7f"
    "ELF program bytes";

// Puts the record in one fixed order, so that a single comparison covers all fields. ProgramFields
// lists its values in the same order, and both must change together.
std::vector<std::string> Fields(const TVersion& v) {
  return {v.CompanyName,      v.FileDescription, v.FileVersion,    v.InternalName, v.LegalCopyright, v.LegalTrademarks,
          v.OriginalFileName, v.ProductName,     v.ProductVersion, v.Comments,     v.ScrnSave};
}

// Expects success even from files without version information; the callers then tell the cases
// apart by the fields alone.
TVersion Read(const std::string& fileName) {
  TVersion v;
  v.Comments = "left over";  // every field is cleared first
  EXPECT_TRUE(GetVersionInfo(fileName, v));
  return v;
}

// The encoder's result carries its own trailer, so it can follow the program bytes directly. The
// raw helpers below build the trailer by hand, for blocks the encoder would not write.
std::string WithBlock(const std::vector<VersionEntry>& entries) { return kProgram + EncodeVersionBlock(entries); }

// A trailer whose length field says `length`, whatever the block really holds.
std::string WithRawTrailer(const std::string& block, std::uint32_t length) {
  std::string s = kProgram + block;
  // Lowest byte first: a length of 1000 (0x3E8) is written as E8 03 00 00.
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((length >> (8 * i)) & 0xFF));
  // The mark stands last, so the trailer is the file's final twelve bytes: four of length, then
  // eight of mark.
  return s + "SVKVERS1";
}

// The length is true here, so such a row tests how the block's content is read, not how its size
// is checked.
std::string WithExactTrailer(const std::string& block) {
  return WithRawTrailer(block, static_cast<std::uint32_t>(block.size()));
}

// A record with one field set.
TVersion With(std::string TVersion::*field, std::string value) {
  // The other fields stay empty, so a value that lands in the wrong field fails the comparison
  // twice over.
  TVersion v;
  v.*field = std::move(value);
  return v;
}

struct BlockRow {
  const char* name;
  std::string fileBytes;
  TVersion expected;
  friend void PrintTo(const BlockRow& r, std::ostream* os) { *os << r.name; }
};

class CraftedVersionBlock : public testing::TestWithParam<BlockRow> {};

TEST_P(CraftedVersionBlock, GivesTheFieldsOfTheFirstTranslation) {
  // GetVersionInfo takes a file name, so the crafted bytes have to go through a real file.
  const fs::path file = test::MakeDir("crafted") / "program";
  test::WriteBytes(file, GetParam().fileBytes);
  EXPECT_EQ(Fields(Read(file.string())), Fields(GetParam().expected));
}

// Rows with {} expect a successful read with every field empty. Two translation bytes are half an
// entry, so no table is chosen. With two entries the first decides: 09 04 B0 04 picks 040904B0 and
// so "us". A length of 0xFFFFFFFF plus the twelve trailer bytes would wrap to 11 in 32 bits and
// look harmless, so that row guards the size check. The last value may lack its closing NUL, since
// the block's end closes it too.
INSTANTIATE_TEST_SUITE_P(
    Rows, CraftedVersionBlock,
    testing::Values(
        BlockRow{"NoTrailer", kProgram, {}}, BlockRow{"EmptyFile", "", {}}, BlockRow{"MagicOnly", "SVKVERS1", {}},
        BlockRow{"NoTranslationEntry",
                 WithBlock({{kTable + "CompanyName", "Tavrel"}, {kTable + "FileVersion", "1.0.0.0"}}),
                 {}},
        BlockRow{"TranslationShorterThanOneEntry",
                 WithBlock({{kTranslation, "\x11\x04"}, {kTable + "CompanyName", "Tavrel"}}),
                 {}},
        BlockRow{"AllElevenKeys",
                 WithBlock({{kTranslation, kJapanese932},
                            {kTable + "CompanyName", "c"},
                            {kTable + "FileDescription", "d"},
                            {kTable + "FileVersion", "v"},
                            {kTable + "InternalName", "i"},
                            {kTable + "LegalCopyright", "l"},
                            {kTable + "LegalTrademarks", "t"},
                            {kTable + "OriginalFileName", "o"},
                            {kTable + "ProductName", "p"},
                            {kTable + "ProductVersion", "pv"},
                            {kTable + "Comments", "m"},
                            {kTable + "SCRNSAVE", "s"}}),
                 {"c", "d", "v", "i", "l", "t", "o", "p", "pv", "m", "s"}},
        BlockRow{"PathsInOtherLetterCase",
                 WithBlock({{"\\varfileinfo\\TRANSLATION", kJapanese932},
                            {"\\stringfileinfo\\041103a4\\OriginalFilename", "Sorvik.EXE"}}),
                 With(&TVersion::OriginalFileName, "Sorvik.EXE")},
        BlockRow{"StringsOfAnotherTranslationIgnored",
                 WithBlock({{kTranslation, kJapanese932}, {"\\StringFileInfo\\040904B0\\ProductName", "Sorvik"}}),
                 {}},
        BlockRow{"FirstOfTwoTranslationsChoosesTheTable",
                 WithBlock({{kTranslation, kUsUnicode + kJapanese932},
                            {kTable + "ProductName", "ja"},
                            {"\\StringFileInfo\\040904B0\\ProductName", "us"}}),
                 With(&TVersion::ProductName, "us")},
        BlockRow{"ValueCutAt256Bytes",
                 WithBlock({{kTranslation, kJapanese932}, {kTable + "Comments", std::string(300, 'x')}}),
                 With(&TVersion::Comments, std::string(256, 'x'))},
        BlockRow{
            "FirstDuplicateWins",
            WithBlock({{kTranslation, kJapanese932}, {kTable + "FileVersion", "1"}, {kTable + "FileVersion", "2"}}),
            With(&TVersion::FileVersion, "1")},
        BlockRow{"CodePage932ValueKept",
                 WithBlock({{kTranslation, kJapanese932}, {kTable + "FileDescription", Sj("Quirvoプラグイン")}}),
                 With(&TVersion::FileDescription, Sj("Quirvoプラグイン"))},
        BlockRow{"LastValueRunsToTheBlocksEnd",
                 WithExactTrailer(kTranslation + '\0' + kJapanese932 + '\0' + kTable + "ProductName" + '\0' + "Sorvik"),
                 With(&TVersion::ProductName, "Sorvik")},
        BlockRow{"LengthLargerThanTheFile", WithRawTrailer("abc", 1000), {}},
        BlockRow{"LengthAtItsLargest", WithRawTrailer("abc", 0xFFFFFFFFu), {}},
        BlockRow{"BlockWithoutAnyNul", WithExactTrailer("garbage"), {}},
        BlockRow{"PathWithoutValue", WithExactTrailer(kTranslation), {}}),
    [](const auto& info) { return info.param.name; });

TEST(GetVersionInfo, FileThatCannotBeReadGivesEmptyFields) {
  const fs::path dir = test::MakeDir("unreadable");
  // Read itself expects true, so a missing file counts as one without version information, not as
  // a failure.
  EXPECT_EQ(Fields(Read((dir / "missing").string())), Fields({}));
  // A folder exists but has no bytes to read, which must end the same way as a missing file.
  EXPECT_EQ(Fields(Read(dir.string())), Fields({}));
}

// The program's own values, as the build tool embeds them.
std::vector<std::string> ProgramFields() {
  // In the order of Fields; the empty ones are the trademarks, the comments and the last field. A
  // change to the table given to the tool has to be repeated here.
  return {"Tavrel", Sj("Quirvoプラグイン"), "1.0.0.0", "Sorvik", "Tavrel", "", "Sorvik.EXE", "Sorvik", "1.0.0.0", "",
          ""};
}

TEST(VersionBlockTool, EmbedsTheProgramsValuesOnceHoweverOftenRun) {
  const fs::path file = test::MakeDir("tool") / "Sorvik";
  test::WriteBytes(file, kProgram);
  // The single quotes keep each path one argument for the shell, even with blanks in it.
  const std::string command =
      std::string("'") + SORVIK_VERSIONBLOCK_TOOL + "' '" + SORVIK_VERSION_TABLE + "' '" + file.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string once = test::ReadBytes(file);
  // The block goes behind the program, whose own bytes must stay as they were.
  EXPECT_THAT(once, testing::StartsWith(kProgram));
  EXPECT_EQ(Fields(Read(file.string())), ProgramFields());

  ASSERT_EQ(std::system(command.c_str()), 0);
  // Comparing all bytes also catches a second block stacked on the first, which reading the fields
  // would not show, as both would hold the same values.
  EXPECT_EQ(test::ReadBytes(file), once);
}

TEST(VersionBlockTool, BuildEmbedsTheBlockInTheExecutable) {
  // This test program is built with the same build step as the plug-in.
  EXPECT_EQ(Fields(Read(ExecutablePath())), ProgramFields());
}

TEST(VersionBlock, NulInAnEntryIsRefused) {
  // The length 3 is given because a plain literal would end at the NUL and arrive as "a". Inside a
  // block that NUL would end the value early and shift every later path and value.
  EXPECT_THROW(EncodeVersionBlock({{kTable + "Comments", std::string("a\0b", 3)}}), std::invalid_argument);
}

TEST(VersionBlock, AppendingToAMissingFileRaises) {
  // Reading forgives a missing file, appending does not: a block that could not be written must
  // not pass unnoticed.
  EXPECT_THROW(AppendVersionBlock((test::TestDir() / "missing").string(), {}), std::runtime_error);
}

}  // namespace
}  // namespace sorvik
