// The plug-in ini written while another program holds it open, on Windows.
#include <gmock/gmock.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "file_identity.h"
#include "support/files/durable_file.h"
#include "support/files/file_error.h"
#include "support/files/file_primitives.h"
#include "support/platform/win32/win32_text.h"
#include "support/settings/ini_file.h"
#include "test_env.h"

namespace sorvik {
namespace {

namespace fs = std::filesystem;

// The two texts differ only in Checked0, and "False" is one byte longer than "True", so a write in
// place has to change the file's length as well.
constexpr char kBefore[] = "[Setting]\r\ncount=2\r\nChecked0=True\r\nChecked1=True\r\n";
constexpr char kAfter[] = "[Setting]\r\ncount=2\r\nChecked0=False\r\nChecked1=True\r\n";

// What a save does depends on the share mode of the handle that holds the ini. With write sharing
// it is rewritten in place; with read sharing only, the save throws, unless the holder lets go
// during the retries, when the file is replaced whole.
class HeldIni : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::MakeDir("held-ini");
    test::WriteBytes(dir_ / "trc.ini", kBefore);
  }
  // Opens the ini as another program might: without delete sharing, so it cannot be replaced.
  win32::Handle Hold(DWORD share) const {
    win32::Handle h(CreateFileW((dir_ / "trc.ini").wstring().c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    // An ASSERT would not compile here, since it returns without a value; a failed open is
    // recorded and the invalid handle handed back.
    EXPECT_TRUE(h.valid());
    return h;
  }
  // count keeps its old value 2, so Checked0 is the only visible change from `kBefore` to
  // `kAfter`.
  void SaveTicks() const { WriteProfileStrings(Ini(), "Setting", {{"count", "2"}, {"Checked0", "False"}}); }
  std::string Ini() const { return (dir_ / "trc.ini").string(); }
  std::size_t FilesThere() const { return std::distance(fs::directory_iterator(dir_), fs::directory_iterator()); }
  fs::path dir_;
};

TEST_F(HeldIni, TheMoveSaysTheFileIsHeld) {
  win32::Handle holder = Hold(FILE_SHARE_READ | FILE_SHARE_WRITE);
  test::WriteBytes(dir_ / "new", "x");
  // The failed move must leave "new" where it was, because the same file is moved again once the
  // holder is gone.
  EXPECT_EQ(RenameOver((dir_ / "new").string(), Ini()), EBUSY);
  holder.reset();
  EXPECT_EQ(RenameOver((dir_ / "new").string(), Ini()), 0);
}

TEST_F(HeldIni, HolderThatAllowsWritingGetsTheTicksWrittenInPlace) {
  win32::Handle holder = Hold(FILE_SHARE_READ | FILE_SHARE_WRITE);
  ASSERT_NO_THROW(SaveTicks());
  EXPECT_EQ(ReadFileBytes(Ini()), kAfter);
  // sizeof counts the terminating zero, so the buffer is one byte longer than the expected text
  // and a stray byte after it would show in `n`.
  char seen[sizeof kAfter] = {};
  DWORD n = 0;
  // Nothing has been read through this handle yet, so it still stands at offset 0 and sees the
  // file from its start.
  ASSERT_TRUE(ReadFile(holder.get(), seen, sizeof seen, &n, nullptr));
  EXPECT_EQ(std::string(seen, n), kAfter) << "the holder reads the new bytes through its own handle";
  holder.reset();
  EXPECT_EQ(FilesThere(), 1u) << "no new file left beside it";
}

TEST_F(HeldIni, HolderThatAllowsNoWritingFailsTheSaveAndTheFileStays) {
  win32::Handle holder = Hold(FILE_SHARE_READ);
  try {
    SaveTicks();
    // Without this the test would pass when the save throws nothing at all.
    ADD_FAILURE() << "saved into a file held without write sharing";
  } catch (const IniWriteError& e) {
    EXPECT_EQ(e.what(), Ini() + test::Sj(" に書き込めません"));
  }
  holder.reset();
  EXPECT_EQ(test::ReadBytes(dir_ / "trc.ini"), kBefore);
  EXPECT_EQ(FilesThere(), 1u);
}

TEST_F(HeldIni, HolderThatLetsGoWithinTheRetriesGetsTheFileReplacedWhole) {
  const auto before = test::FileIdentity(dir_ / "trc.ini");
  win32::Handle holder = Hold(FILE_SHARE_READ);
  // For the first 150 ms neither a replacement nor a write in place can succeed, so the save has
  // to be still retrying when the thread closes the handle.
  std::thread release([&holder] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    holder.reset();
  });
  EXPECT_NO_THROW(SaveTicks());
  // EXPECT_NO_THROW catches whatever the save throws, so the join is reached in any case;
  // destroying a joinable thread would end the process.
  release.join();
  EXPECT_EQ(test::ReadBytes(dir_ / "trc.ini"), kAfter);
  EXPECT_NE(test::FileIdentity(dir_ / "trc.ini"), before) << "replaced, not rewritten in place";
  EXPECT_EQ(FilesThere(), 1u);
}

// Held at start by a program that shares nothing: once read as missing, so a run used the default
// site and all 40 categories, and a settings start stored 40 ticks over the user's. Reading now
// tries for about a second, as writing does, and then says why.
TEST_F(HeldIni, HeldWithoutAnySharingIsNeverTakenAsMissing) {
  win32::Handle holder = Hold(0);
  const TIniFileText read = ReadIniFile(Ini());
  EXPECT_FALSE(read.Text);
  EXPECT_EQ(read.Problem, EFileError(EBUSY, TFileAction::HeldByAnother, Ini()).what());
  EXPECT_THROW(SaveTicks(), IniWriteError);
  holder.reset();
  EXPECT_EQ(ReadFileBytes(Ini()), kBefore);
  EXPECT_EQ(ReadIniFile(Ini()).Text, kBefore);
}

}  // namespace
}  // namespace sorvik
