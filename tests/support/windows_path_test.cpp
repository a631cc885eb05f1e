// The form in which Windows paths reach the file calls: which are handed over as they are, which in the extended form.
#include "support/files/windows_path.h"

#include <gmock/gmock.h>

#include <map>

namespace sorvik {
namespace {

// A folder name of 60 characters: five of them make any path longer than the plain limit.
const std::wstring kName(60, L'n');
const std::wstring kDeep = kName + L"\\" + kName + L"\\" + kName + L"\\" + kName + L"\\" + kName;

// The full paths the system would give, for the relative and the long paths of the table (with
// C:\work as the current folder); a path missing here was never to be asked about.
const std::map<std::wstring, std::wstring>& FullPaths() {
  static const std::map<std::wstring, std::wstring> paths = {
      {L"data\\x.ini", L"C:\\work\\data\\x.ini"},
      {kDeep + L"\\x.ini", L"C:\\work\\" + kDeep + L"\\x.ini"},
      {L"C:\\" + kDeep + L"\\x.ini", L"C:\\" + kDeep + L"\\x.ini"},
      {L"C:/" + kDeep + L"/./sub/../x.ini", L"C:\\" + kDeep + L"\\x.ini"},
      {L"\\\\server\\share\\" + kDeep + L"\\x.ini", L"\\\\server\\share\\" + kDeep + L"\\x.ini"},
      {L"..\\x.ini", L"C:\\x.ini"},
      {L"no-full-path\\" + kDeep, L""},
  };
  return paths;
}

struct TPathCase {
  const char* name;
  std::wstring path;
  std::wstring expected;
};

class WindowsFileCallPathTable : public testing::TestWithParam<TPathCase> {};

TEST_P(WindowsFileCallPathTable, GivesTheFormTheFileCallsTake) {
  std::vector<std::wstring> asked;
  const auto fullPathOf = [&](std::wstring_view path) {
    asked.emplace_back(path);
    const auto found = FullPaths().find(std::wstring(path));
    if (found == FullPaths().end()) ADD_FAILURE() << "asked for the full path of a path that needs none";
    return found == FullPaths().end() ? std::wstring() : found->second;
  };
  EXPECT_EQ(WindowsFileCallPath(GetParam().path, fullPathOf), GetParam().expected);
}

const TPathCase kCases[] = {
    {"ShortAbsoluteAsItIs", L"C:\\Quirvo\\data\\Quirvo.log", L"C:\\Quirvo\\data\\Quirvo.log"},
    {"ShortAbsoluteWithDotsAsItIs", L"C:\\Quirvo\\plugin\\..\\trc.ini", L"C:\\Quirvo\\plugin\\..\\trc.ini"},
    {"ShortUncAsItIs", L"\\\\server\\share\\trc.ini", L"\\\\server\\share\\trc.ini"},
    {"ShortRelativeAsItIs", L"data\\x.ini", L"data\\x.ini"},
    {"ShortRelativeUpAsItIs", L"..\\x.ini", L"..\\x.ini"},
    {"LongAbsoluteExtended", L"C:\\" + kDeep + L"\\x.ini", L"\\\\?\\C:\\" + kDeep + L"\\x.ini"},
    {"LongWithSlashesAndDotsNormalised", L"C:/" + kDeep + L"/./sub/../x.ini", L"\\\\?\\C:\\" + kDeep + L"\\x.ini"},
    {"LongRelativeMadeFull", kDeep + L"\\x.ini", L"\\\\?\\C:\\work\\" + kDeep + L"\\x.ini"},
    {"LongUncExtendedAsUnc", L"\\\\server\\share\\" + kDeep + L"\\x.ini",
     L"\\\\?\\UNC\\server\\share\\" + kDeep + L"\\x.ini"},
    {"AlreadyExtendedLeftAlone", L"\\\\?\\C:\\" + kDeep + L"\\.\\x.ini", L"\\\\?\\C:\\" + kDeep + L"\\.\\x.ini"},
    {"DeviceLeftAlone", L"\\\\.\\" + kDeep, L"\\\\.\\" + kDeep},
    {"NoFullPathAsItIs", L"no-full-path\\" + kDeep, L"no-full-path\\" + kDeep},
};

INSTANTIATE_TEST_SUITE_P(Paths, WindowsFileCallPathTable, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<TPathCase>& info) { return info.param.name; });

TEST(WindowsFileCallPath, TheLimitItselfStaysPlain) {
  const auto full = [](std::wstring_view path) { return std::wstring(path); };
  const std::wstring atLimit = L"C:\\" + std::wstring(kLongestPlainWindowsPath - 3, L'a');
  EXPECT_EQ(WindowsFileCallPath(atLimit, full), atLimit);
  EXPECT_EQ(WindowsFileCallPath(atLimit + L"a", full), L"\\\\?\\" + atLimit + L"a");
}

}  // namespace
}  // namespace sorvik
