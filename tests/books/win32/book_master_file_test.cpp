// The book master file on Windows: writers kept out by the sharing mode and the lock, readers let in.
#include "books/book_master_file.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <optional>

#include "support/files/file_error.h"
#include "support/platform/win32/windows_api.h"
#include "test_env.h"

namespace sorvik {
namespace {

namespace fs = std::filesystem;

// Each case works on a master file path in a folder from MakeDir. The file itself is not created
// here: a case writes it, or puts a folder in its place.
class MasterFile : public testing::Test {
 protected:
  void SetUp() override { path_ = test::MakeDir("master") / "QuirvoMas.csv"; }
  void AppendOne(std::string_view line) const {
    TBookMasterFile f(path_.string());
    f.Open();
    f.WriteLine(line);
    f.Close();
  }
  // A handle as another program opens the file: `access` with every sharing allowed.
  HANDLE OpenOther(DWORD access) const {
    // Sharing everything means this handle objects to nobody, so a refusal comes from the access
    // or sharing the other side asked for. OPEN_EXISTING keeps the probe from creating the file.
    return CreateFileW(path_.wstring().c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  // The failure the open raises, or nothing when it opens.
  std::optional<EFileError> OpenFailure() const {
    // Only EFileError is turned into a result; another exception passes through and fails the
    // test.
    TBookMasterFile f(path_.string());
    try {
      f.Open();
    } catch (const EFileError& e) {
      return e;
    }
    return std::nullopt;
  }
  fs::path path_;
};

TEST_F(MasterFile, SecondWriterHoldingTheFileMakesTheOpenFailAndChangesNothing) {
  test::WriteBytes(path_, "old\r\n\x1A");
  HANDLE other = OpenOther(GENERIC_WRITE);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  const std::optional<EFileError> failure = OpenFailure();
  // Closed before the first ASSERT, which would leave the test and the handle open, and before
  // AppendOne, which needs the file free.
  CloseHandle(other);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->Action(), TFileAction::HeldByAnother);
  EXPECT_EQ(failure->what(), path_.string() + test::Sj(" は他のプログラムが開いています"));
  EXPECT_EQ(test::ReadBytes(path_), "old\r\n\x1A");
  EXPECT_NO_THROW(AppendOne("new")) << "free again once the other has closed it";
}

TEST_F(MasterFile, ProgramHoldingALockMakesTheOpenFailAtOnce) {
  test::WriteBytes(path_, "old\r\n");
  // Read access is something the master file lets others have, as the next test shows, so the
  // refusal here has to come from the lock and not from the sharing mode.
  HANDLE other = OpenOther(GENERIC_READ);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  OVERLAPPED all{};
  // MAXDWORD in both halves of the length, from offset 0, covers the file wherever the master file
  // places its own lock.
  ASSERT_TRUE(LockFileEx(other, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &all));
  const std::optional<EFileError> failure = OpenFailure();
  UnlockFileEx(other, 0, MAXDWORD, MAXDWORD, &all);
  CloseHandle(other);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->Action(), TFileAction::HeldByAnother);
}

TEST_F(MasterFile, WhileOpenOthersMayReadButNotWrite) {
  test::WriteBytes(path_, "old\r\n");
  TBookMasterFile f(path_.string());
  f.Open();
  // The last error is read straight after the failed open, before another system call can replace
  // it.
  EXPECT_EQ(OpenOther(GENERIC_WRITE), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  const std::optional<EFileError> second = OpenFailure();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->Action(), TFileAction::HeldByAnother);
  // This open succeeds only because OpenOther shares writing: the master file already holds write
  // access at this moment.
  HANDLE reader = OpenOther(GENERIC_READ);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  char bytes[16] = {};
  DWORD got = 0;
  // Windows refuses a read that overlaps another handle's exclusive lock, so success shows that
  // the lock lies clear of the bytes read.
  EXPECT_TRUE(ReadFile(reader, bytes, sizeof bytes, &got, nullptr)) << "the lines already there stay readable";
  EXPECT_EQ(std::string(bytes, got), "old\r\n");
  CloseHandle(reader);
  f.WriteLine("new");
  f.Close();
  EXPECT_EQ(test::ReadBytes(path_), "old\r\nnew\r\n");
}

TEST_F(MasterFile, FolderWhereTheFileBelongsMakesTheOpenFail) {
  // CreateFileW answers a folder with ERROR_ACCESS_DENIED, not with a sharing violation, so the
  // failure must be reported as Open and not as HeldByAnother.
  fs::create_directory(path_);
  const std::optional<EFileError> failure = OpenFailure();
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->Action(), TFileAction::Open);
  EXPECT_EQ(failure->SystemCode(), static_cast<std::uint32_t>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(failure->what(), path_.string() + test::Sj(" を開けません: ") + SystemReason(EACCES, ERROR_ACCESS_DENIED));
}

}  // namespace
}  // namespace sorvik
