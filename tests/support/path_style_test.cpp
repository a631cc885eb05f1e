// The path rules of both styles, on every host: where a file name starts, what is absolute.
#include "support/files/path_style.h"

#include <gmock/gmock.h>

#include <string>

#include "test_env.h"

namespace sorvik {
namespace {

using test::Sj;

struct PathRow {
  const char* name;
  std::string path;
  bool posixAbsolute;
  std::size_t posixFileNameStart;
  bool windowsAbsolute;
  std::size_t windowsFileNameStart;
  friend void PrintTo(const PathRow& r, std::ostream* os) { *os << r.name; }
};

class PathStyles : public testing::TestWithParam<PathRow> {};

TEST_P(PathStyles, AbsolutenessAndFileNameInEachStyle) {
  const PathRow& row = GetParam();
  EXPECT_EQ(IsAbsolutePathIn(TPathStyle::Posix, row.path), row.posixAbsolute);
  EXPECT_EQ(FileNameStartIn(TPathStyle::Posix, row.path), row.posixFileNameStart);
  EXPECT_EQ(IsAbsolutePathIn(TPathStyle::Windows, row.path), row.windowsAbsolute);
  EXPECT_EQ(FileNameStartIn(TPathStyle::Windows, row.path), row.windowsFileNameStart);
}

INSTANTIATE_TEST_SUITE_P(Rows, PathStyles,
                         testing::Values(PathRow{"Slashes", "/data/x.log", true, 6, true, 6},
                                         PathRow{"Drive", "C:\\Quirvo\\Quirvo.log", false, 0, true, 10},
                                         PathRow{"DriveOnly", "C:x.log", false, 0, true, 2},
                                         PathRow{"DriveWithSlash", "D:/data/x.log", false, 8, true, 8},
                                         PathRow{"BackslashRoot", "\\data\\Quirvo.log", false, 0, true, 6},
                                         PathRow{"Relative", "data/x.log", false, 5, false, 5},
                                         PathRow{"RelativeWithBackslash", "data\\x.log", false, 0, false, 5},
                                         PathRow{"BareName", "x.log", false, 0, false, 0},
                                         PathRow{"Empty", "", false, 0, false, 0},
                                         PathRow{"EndsInSeparator", "/data/", true, 6, true, 6},
                                         // "表" is 0x95 0x5C: its second byte is no separator in either style.
                                         PathRow{"TrailByteBackslash", Sj("表\\x.log"), false, 0, false, 3},
                                         PathRow{"TrailByteBackslashLast", Sj("data\\表"), false, 0, false, 5},
                                         PathRow{"TrailByteBackslashAfterSlash", Sj("data/表"), false, 5, false, 5},
                                         // "：" (0x81 0x46) is a full-width colon, no drive; a colon as a second byte
                                         // cannot occur (second bytes start at 0x40), so only a real ":" counts.
                                         PathRow{"FullWidthColon", Sj("データ：x.log"), false, 0, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sorvik
