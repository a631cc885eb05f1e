// Joining a folder and one of the program's names: the platform's separator throughout.
#include "support/files/path_join.h"

#include <gmock/gmock.h>

#include "test_env.h"

namespace sorvik {
namespace {

using test::Sj;

struct JoinRow {
  const char* name;
  const char* folder;  // UTF-8
  const char* relative;
  const char* linux;    // UTF-8
  const char* windows;  // UTF-8
  friend void PrintTo(const JoinRow& r, std::ostream* os) { *os << r.name; }
};

class JoinPathTable : public testing::TestWithParam<JoinRow> {};

TEST_P(JoinPathTable, UsesThePlatformsSeparatorOnly) {
  const JoinRow& r = GetParam();
  EXPECT_EQ(JoinPath(Sj(r.folder), r.relative), Sj(kPathSeparator == '\\' ? r.windows : r.linux));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JoinPathTable,
    testing::Values(JoinRow{"PluginIniFromTheExecutablesFolder", "/h/plugin/", "../trc.ini", "/h/plugin/../trc.ini",
                            "/h/plugin/..\\trc.ini"},
                    JoinRow{"WindowsFolderWithItsBackslash", "C:\\h\\plugin\\", "../QuirvoMas.csv",
                            "C:\\h\\plugin\\/../QuirvoMas.csv", "C:\\h\\plugin\\..\\QuirvoMas.csv"},
                    JoinRow{"DataFolderWithoutSeparator", "D:\\Books", "old/sorvik.resume",
                            "D:\\Books/old/sorvik.resume", "D:\\Books\\old\\sorvik.resume"},
                    // 表 is 0x95 0x5C: its second byte is no separator, so one is still put after it.
                    JoinRow{"FolderEndingInADoubleByteCharacter", "C:\\表", "Quirvo.log", "C:\\表/Quirvo.log",
                            "C:\\表\\Quirvo.log"},
                    // "D:" alone names the current folder of drive D, not its root.
                    JoinRow{"DataFolderAtADrivesRoot", "D:", "Quirvo.log", "D:/Quirvo.log", "D:\\Quirvo.log"},
                    JoinRow{"EmptyFolder", "", "old", "old", "old"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sorvik
