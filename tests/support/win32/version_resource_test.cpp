// The VERSIONINFO resource the build compiles into this test program, read back, and its icon.
#include <gmock/gmock.h>

#include "support/desktop/executable_path.h"
#include "support/platform/win32/windows_api.h"
#include "support/version/version_info.h"
#include "test_env.h"

namespace sorvik {
namespace {

using test::Sj;

// Flattens the record so that one comparison covers all the fields. Expected lists must follow
// this order, for example LegalTrademarks sixth and ScrnSave last.
std::vector<std::string> Fields(const TVersion& v) {
  return {v.CompanyName,      v.FileDescription, v.FileVersion,    v.InternalName, v.LegalCopyright, v.LegalTrademarks,
          v.OriginalFileName, v.ProductName,     v.ProductVersion, v.Comments,     v.ScrnSave};
}

// The resource spells the key "OriginalFilename"; the record's field is OriginalFileName.
TEST(VersionResource, GivesTheProgramsValuesFromItsOwnFile) {
  TVersion v;
  // The resource gives no comment text, so the field must come back empty and not keep what the
  // caller's record held before.
  v.Comments = "left over";
  ASSERT_TRUE(GetVersionInfo(ExecutablePath(), v));
  EXPECT_EQ(Fields(v), (std::vector<std::string>{"Tavrel", Sj("Quirvoプラグイン"), "1.0.0.0", "Sorvik", "Tavrel", "",
                                                 "Sorvik.EXE", "Sorvik", "1.0.0.0", "", ""}));
}

TEST(VersionResource, IsJapaneseInCodePage932WithNumericVersions) {
  // From here the resource is read with the system's own calls, not through GetVersionInfo, so the
  // check does not depend on the code under test.
  const std::wstring self = [] {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return std::wstring(path);
  }();
  DWORD ignored = 0;
  // The size is 0 when the file has no version resource, which the check below turns into a
  // failure.
  std::string data(GetFileVersionInfoSizeW(self.c_str(), &ignored), '\0');
  ASSERT_FALSE(data.empty());
  ASSERT_TRUE(GetFileVersionInfoW(self.c_str(), 0, static_cast<DWORD>(data.size()), data.data()));
  void* value = nullptr;
  UINT length = 0;
  // The pointers returned by VerQueryValueW lie inside data, so it must stay alive and unchanged
  // while they are used.
  ASSERT_TRUE(VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", &value, &length));
  // One translation entry is two 16-bit words, 4 bytes: the language, then the code page. 0x03A4
  // is 932 in decimal.
  ASSERT_GE(length, 4u);
  EXPECT_EQ(static_cast<const WORD*>(value)[0], 0x0411);
  EXPECT_EQ(static_cast<const WORD*>(value)[1], 0x03A4);
  ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", &value, &length));
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
}

TEST(VersionResource, FileWithoutOneGivesEmptyFields) {
  const std::string file = (test::MakeDir("plain") / "plain.exe").string();
  test::WriteBytes(file, "MZ not really a program");
  TVersion v;
  v.ProductName = "left over";
  // A file without the resource, and below a file that does not exist, still count as success; the
  // empty fields are the only sign.
  EXPECT_TRUE(GetVersionInfo(file, v));
  EXPECT_EQ(Fields(v), Fields({}));
  EXPECT_TRUE(GetVersionInfo(file + ".missing", v));
  EXPECT_EQ(Fields(v), Fields({}));
}

TEST(ProgramIcon, MainIconLoadsFromTheResources) {
  EXPECT_NE(FindResourceA(nullptr, "MAINICON", MAKEINTRESOURCEA(14)), nullptr);
  // LoadIconA returns a shared icon, which must not be destroyed. The bitmaps that GetIconInfo
  // makes are copies owned by the caller, hence the deletes at the end.
  HICON icon = LoadIconA(GetModuleHandleA(nullptr), "MAINICON");
  ASSERT_NE(icon, nullptr);
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(icon, &info));
  BITMAP bitmap{};
  // A black and white icon has no colour bitmap, so its mask is measured instead. Only the width
  // is checked, because such a mask is twice as high as the icon.
  GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
  EXPECT_EQ(bitmap.bmWidth, 32);
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
}

}  // namespace
}  // namespace sorvik
