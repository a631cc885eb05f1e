// Host settings: the host's ini one folder above the executable's, read anew at every call.
#include "support/settings/host_settings.h"

#include <gmock/gmock.h>

#include <filesystem>

#include "test_env.h"

namespace sorvik {
namespace {

namespace fs = std::filesystem;

// The plug-in's folder, the host's folder above it.
class HostSettings : public testing::Test {
 protected:
  void SetUp() override {
    host_ = test::MakeDir("host");
    fs::create_directory(host_ / "plugin");
    exeDir_ = (host_ / "plugin").string() + "/";
  }
  std::string ReadHostSetting(const std::string& key) const { return sorvik::ReadHostSetting(exeDir_, key); }

  fs::path host_;
  std::string exeDir_;
};

TEST_F(HostSettings, ReadsSectionTSetupOfTheHostsFile) {
  test::WriteBytes(host_ / "Quirvo.ini", "[TSetup]\r\nTimeOut_Text = 30\r\n[Other]\r\nDataDir_Text=/elsewhere\r\n");
  EXPECT_EQ(ReadHostSetting("timeout_text"), "30");
  EXPECT_EQ(ReadHostSetting("DataDir_Text"), "");
}

TEST_F(HostSettings, MissingFileReadsEmpty) { EXPECT_EQ(ReadHostSetting("DataDir_Text"), ""); }

TEST_F(HostSettings, ChangeByTheHostSeenAtNextCall) {
  test::WriteBytes(host_ / "Quirvo.ini", "[TSetup]\r\nCheckEdited_Checked=True\r\n");
  EXPECT_EQ(ReadHostSetting("CheckEdited_Checked"), "True");
  test::WriteBytes(host_ / "Quirvo.ini", "[TSetup]\r\nCheckEdited_Checked=False\r\n");
  EXPECT_EQ(ReadHostSetting("CheckEdited_Checked"), "False");
}

TEST_F(HostSettings, FollowTheExecutableNotTheCurrentDirectory) {
  test::WriteBytes(host_ / "Quirvo.ini", "[TSetup]\r\nTimeOut_Text=30\r\n");
  const fs::path before = fs::current_path();
  fs::current_path(host_);  // the folder above is now the test folder, which has no settings file
  EXPECT_EQ(ReadHostSetting("TimeOut_Text"), "30");
  fs::current_path(before);
}

}  // namespace
}  // namespace sorvik
