// The temporary folder, the executable's folder and the path rules of Windows.
#include <gmock/gmock.h>

#include <filesystem>

#include "support/desktop/executable_path.h"
#include "support/files/files.h"
#include "support/files/temp_dir.h"
#include "support/platform/win32/windows_api.h"
#include "test_env.h"

namespace sorvik {
namespace {

namespace fs = std::filesystem;
using test::Sj;

// The process's environment as the system's calls see it (the C runtime keeps a copy of its own).
std::wstring Environment(const wchar_t* name) {
  wchar_t value[32768];
  const DWORD n = GetEnvironmentVariableW(name, value, 32768);
  return std::wstring(value, n < 32768 ? n : 0);
}

TEST(TempDir, IsTheUsersTemporaryFolderEndingInABackslash) {
  const std::string dir = GetTempDir();
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.back(), '\\');
  // The test process points TMP at its own folder (test_process.cpp).
  EXPECT_EQ(fs::path(dir), fs::path(Environment(L"TMP") + L"\\"));
}

TEST(TempDir, AFolderNamedInAnotherScriptIsGivenInItsShortForm) {
  const fs::path korean = test::MakeDir("temp") / fs::path(u8"임시");
  fs::create_directories(korean);
  const std::wstring before = Environment(L"TMP");
  SetEnvironmentVariableW(L"TMP", korean.wstring().c_str());
  const std::string dir = GetTempDir();
  SetEnvironmentVariableW(L"TMP", before.c_str());
  EXPECT_EQ(dir.find('?'), std::string::npos) << dir;
  EXPECT_TRUE(fs::is_directory(fs::path(dir))) << "the name leads to the folder: " << dir;
}

TEST(ExecutablePath, IsThisProgramAndItsFolderEndsInABackslash) {
  const std::string path = ExecutablePath();
  const std::string folder = ExecutableFolder();
  EXPECT_THAT(path, testing::EndsWith("support_win32_tests.exe"));
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '\\');
  EXPECT_EQ(path.substr(0, folder.size()), folder);
}

struct PathRow {
  const char* name;
  std::string path;
  bool absolute;
  std::size_t fileNameStart;
  friend void PrintTo(const PathRow& r, std::ostream* os) { *os << r.name; }
};

class WindowsPaths : public testing::TestWithParam<PathRow> {};

TEST_P(WindowsPaths, AbsolutenessAndFileName) {
  EXPECT_EQ(IsAbsolutePath(GetParam().path), GetParam().absolute);
  EXPECT_EQ(FileNameStart(GetParam().path), GetParam().fileNameStart);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, WindowsPaths,
    testing::Values(PathRow{"Drive", "C:\\Quirvo\\Quirvo.log", true, 10}, PathRow{"DriveOnly", "C:x.log", true, 2},
                    PathRow{"Root", "\\data\\Quirvo.log", true, 6}, PathRow{"Slashes", "/data/x.log", true, 6},
                    PathRow{"Relative", "data\\x.log", false, 5}, PathRow{"BareName", "x.log", false, 0},
                    // "表" is 0x95 0x5C: its second byte is no separator.
                    PathRow{"TrailByteBackslash", Sj("表\\x.log"), false, 3},
                    PathRow{"TrailByteBackslashLast", Sj("data\\表"), false, 5}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sorvik
