// File comparison: equal only when both files exist with the same bytes, across block boundaries.
#include "support/files/file_compare.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <optional>
#include <system_error>

#include "support/files/file_error.h"
#include "test_env.h"

namespace sorvik {
namespace {

namespace fs = std::filesystem;

// The large rows below take their sizes from this value. They test a block boundary in FilesEqual
// only while its block size divides 64 KiB.
constexpr std::size_t kBlock = 64 * 1024;

// The i / 251 term keeps blocks from being copies of each other. With i * 7 alone the bytes would
// repeat every 256; with it, byte 0 is 0 but byte 65536 is 5 (261 modulo 256), so comparing the
// wrong blocks would show.
std::string Pattern(std::size_t size) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>(i * 7 + i / 251);
  return s;
}

// Flipping the lowest bit always gives a different byte and keeps the length. The string must not
// be empty, as back() needs a last byte.
std::string WithLastByteChanged(std::string s) {
  s.back() = static_cast<char>(s.back() ^ 1);
  return s;
}

struct CompareRow {
  const char* name;
  std::optional<std::string> first;  // nothing: no such file
  std::optional<std::string> second;
  bool expected;
  // GoogleTest finds this overload by argument lookup and prints the row's name in failures, not
  // the contents, which run to 196625 bytes in the largest row.
  friend void PrintTo(const CompareRow& r, std::ostream* os) { *os << r.name; }
};

class FilesEqualTable : public testing::TestWithParam<CompareRow> {};

TEST_P(FilesEqualTable, ComparesBytes) {
  const CompareRow& r = GetParam();
  const fs::path dir = test::MakeDir("compare");
  if (r.first) test::WriteBytes(dir / "first", *r.first);
  if (r.second) test::WriteBytes(dir / "second", *r.second);
  EXPECT_EQ(FilesEqual((dir / "first").string(), (dir / "second").string()), r.expected);
  // The swapped call checks that the answer doesn't depend on which side is missing, shorter or
  // changed.
  EXPECT_EQ(FilesEqual((dir / "second").string(), (dir / "first").string()), r.expected);
}

// In the last row the shorter file ends exactly on the boundary, 65536 bytes against 65537, so the
// first block matches in full and only the one byte after it tells the files apart.
INSTANTIATE_TEST_SUITE_P(
    Rows, FilesEqualTable,
    testing::Values(CompareRow{"TwoEmptyFiles", "", "", true}, CompareRow{"EmptyAndNonEmpty", "", "x", false},
                    CompareRow{"Identical", "<html>abc</html>", "<html>abc</html>", true},
                    CompareRow{"SameLengthLastByteDiffers", "abcd", "abce", false},
                    CompareRow{"OneMissing", "abc", std::nullopt, false},
                    CompareRow{"BothMissing", std::nullopt, std::nullopt, false},
                    CompareRow{"IdenticalOverSeveralBlocks", Pattern(3 * kBlock + 17), Pattern(3 * kBlock + 17), true},
                    CompareRow{"DifferInLastByteOfSecondBlock", Pattern(2 * kBlock),
                               WithLastByteChanged(Pattern(2 * kBlock)), false},
                    CompareRow{"PrefixEndingAtBlockBoundary", Pattern(kBlock), Pattern(kBlock + 1), false}),
    [](const auto& info) { return info.param.name; });

// Going through a regular file as if it were a folder counts as a missing file, so the result is
// false and no exception is raised.
TEST(FilesEqual, PathThroughARegularFileIsNoFile) {
  const fs::path dir = test::MakeDir("through");
  test::WriteBytes(dir / "file", "x");
  EXPECT_FALSE(FilesEqual((dir / "file" / "below").string(), (dir / "file").string()));
}

TEST(FilesEqual, FileThatCannotBeReadRaises) {
  const fs::path dir = test::MakeDir("unreadable");
  test::WriteBytes(dir / "file", "");
  fs::create_directory(dir / "folder");
  // The folder takes each position in turn, so the error must name whichever path failed and not
  // simply the first argument.
  for (const auto& [first, second] :
       {std::pair{dir / "folder", dir / "file"}, std::pair{dir / "file", dir / "folder"}}) {
    try {
      FilesEqual(first.string(), second.string());
      ADD_FAILURE() << "no exception for " << first << " and " << second;
    } catch (const EFileError& e) {
      EXPECT_EQ(e.Path(), (dir / "folder").string()) << "the file that failed is named";
    }
  }
}

}  // namespace
}  // namespace sorvik
