// The window placement in the registry under HKEY_CURRENT_USER.
#include "support/settings/placement_store.h"

#include <gmock/gmock.h>

#include <string>
#include <utility>
#include <vector>

#include "support/platform/win32/windows_api.h"

namespace sorvik {
namespace {

// A key of its own, so that the tests never touch what the plug-in stores in the shared prefix.
class RegistryPlacement : public testing::Test {
 protected:
  // The process id keeps two runs at the same time apart: process 4120 works under SorvikTest4120.
  // The tests of one process share the key, so each must leave it deleted.
  void SetUp() override { key_ = "software\\Tavrel\\SorvikTest" + std::to_string(GetCurrentProcessId()); }
  void TearDown() override {
    // Widening byte by byte is right only while the key is plain ASCII.
    const std::wstring path(key_.begin(), key_.end());
    // The values lie in a subkey named after the form, so the whole tree has to go, not just the
    // key itself.
    RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str());
  }
  std::string key_;
};

TEST_F(RegistryPlacement, TheSevenValuesComeBackAsWritten) {
  const std::vector<std::pair<std::string, std::string>> values = {{"FormVersion", "0"},
                                                                   {"Flags", "0"},
                                                                   {"ShowCmd", "3"},
                                                                   {"PixelsPerInch", "96"},
                                                                   {"MinMaxPos", "-1,-1,-1,-1"},
                                                                   {"NormPos", "10,20,610,420"},
                                                                   {"Visible", "1"}};
  TPlacementStore store("TFormDLL", key_);
  for (const auto& [name, value] : values) store.Write(name, value);
  // A second store with the same names reads the values back, so they must come from the registry
  // and not from anything the first object might hold.
  const TPlacementStore again("TFormDLL", key_);
  for (const auto& [name, value] : values) EXPECT_EQ(again.Read(name), value) << name;
}

TEST_F(RegistryPlacement, ValuesAreStringsInTheSubkeyOfTheHostsKey) {
  TPlacementStore("TFormDLL", key_).Write("NormPos", "1,2,3,4");
  const std::wstring path = std::wstring(key_.begin(), key_.end()) + L"\\TFormDLL";
  wchar_t text[64] = {};
  // The size is counted in bytes, not characters: 128 here for 64 wide characters. RRF_RT_ANY lets
  // a value of any type through, so a wrong type fails at its own check below instead of as a
  // failed read.
  DWORD size = sizeof text, type = 0;
  ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, path.c_str(), L"NormPos", RRF_RT_ANY, &type, text, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_STREQ(text, L"1,2,3,4");
}

TEST_F(RegistryPlacement, MissingKeyOrValueReadsAsNothing) {
  const TPlacementStore store("TFormDLL", key_);
  EXPECT_EQ(store.Read("NormPos"), std::nullopt);
  // Writing another value creates the subkey, so the second read meets an existing key without
  // NormPos, while the first met no key at all.
  TPlacementStore("TFormDLL", key_).Write("Flags", "0");
  EXPECT_EQ(store.Read("NormPos"), std::nullopt);
}

TEST_F(RegistryPlacement, NumberStoredByAnotherProgramReadsAsItsDecimalText) {
  const std::wstring path = std::wstring(key_.begin(), key_.end()) + L"\\TFormDLL";
  const DWORD show = 2;
  // Written past the store, as a foreign program would do it. No store has written yet, so this
  // call also creates the subkey.
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, path.c_str(), L"ShowCmd", REG_DWORD, &show, sizeof show), ERROR_SUCCESS);
  EXPECT_EQ(TPlacementStore("TFormDLL", key_).Read("ShowCmd"), "2");
}

}  // namespace
}  // namespace sorvik
