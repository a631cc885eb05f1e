// Paths as messages show them: "<name>/.." taken out where the system reads it so, in both styles.
#include "support/files/shown_path.h"

#include <gmock/gmock.h>

#include "test_env.h"

namespace sorvik {
namespace {

using test::Sj;

struct ShownRow {
  const char* name;
  TPathStyle style;
  const char* path;  // UTF-8
  const char* shown;
  friend void PrintTo(const ShownRow& r, std::ostream* os) { *os << r.name; }
};

class ShownPathTable : public testing::TestWithParam<ShownRow> {};

// No name is a link here; the Linux rule for links has a case of its own below.
TEST_P(ShownPathTable, TakesOutEachNameFollowedByDotDot) {
  const ShownRow& r = GetParam();
  EXPECT_EQ(ShownPathIn(r.style, Sj(r.path), [](const std::string&) { return false; }), Sj(r.shown));
}

constexpr TPathStyle W = TPathStyle::Windows;
constexpr TPathStyle P = TPathStyle::Posix;

INSTANTIATE_TEST_SUITE_P(
    Cases, ShownPathTable,
    testing::Values(
        ShownRow{"MasterFileAboveThePlugin", W, "C:\\Q7\\plugin\\..\\QuirvoMas.csv", "C:\\Q7\\QuirvoMas.csv"},
        ShownRow{"LinuxIniAboveThePlugin", P, "/h/plugin/../trc.ini", "/h/trc.ini"},
        ShownRow{"DataFolderDefaultIsTheHostsFolder", W, "C:\\Q7\\plugin\\..", "C:\\Q7"},
        ShownRow{"WithoutDotDotAsItIs", W, "C:/Q7//plugin\\x.ini", "C:/Q7//plugin\\x.ini"},
        ShownRow{"TwoLevelsUp", P, "/a/b/c/../../x", "/a/x"}, ShownRow{"NeverAboveTheRoot", P, "/../x", "/x"},
        ShownRow{"NeverAboveTheDrivesRoot", W, "D:\\..\\x", "D:\\x"}, ShownRow{"RelativeUpStays", P, "../x", "../x"},
        ShownRow{"TrailingSeparatorKept", W, "C:\\Q\\plugin\\..\\", "C:\\Q\\"},
        // 表 ends in the byte 0x5C, which is no separator inside the character.
        ShownRow{"DoubleByteNameEndingInBackslashByte", W, "C:\\表\\..\\x", "C:\\x"},
        ShownRow{"UncPathAsItIs", W, "\\\\srv\\share\\p\\..\\x", "\\\\srv\\share\\p\\..\\x"}),
    [](const auto& info) { return std::string(info.param.name); });

// On Linux ".." after a link to a folder leads to the parent of the link's target: that one stays.
TEST(ShownPath, KeepsDotDotAfterALinkOnLinuxOnly) {
  const auto isLink = [](const std::string& p) { return p == "/h/plugin"; };
  EXPECT_EQ(ShownPathIn(P, "/h/plugin/../trc.ini", isLink), "/h/plugin/../trc.ini");
  EXPECT_EQ(ShownPathIn(P, "/h/plugin/sub/../../trc.ini", isLink), "/h/plugin/../trc.ini");
}

}  // namespace
}  // namespace sorvik
