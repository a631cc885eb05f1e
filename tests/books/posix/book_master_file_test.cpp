// The book master file on Linux: its mode, its lock, and a disk that fills.
#include "books/book_master_file.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "support/files/file_error.h"
#include "test_env.h"

namespace sorvik {
namespace {

std::string MasterPath() { return (test::TestDir() / "QuirvoMas.csv").string(); }

void AppendOne(const std::string& path, std::string_view line) {
  TBookMasterFile f(path);
  f.Open();
  f.WriteLine(line);
  f.Close();
}

TEST(BookMasterFile, CreatedWithoutExecuteBitsOrWriteForOthers) {
  AppendOne(MasterPath(), "\"a\",1");
  struct stat st {};
  ASSERT_EQ(stat(MasterPath().c_str(), &st), 0);
  // Octal 0133 is execute for the owner plus write and execute for group and others: 0644 passes,
  // 0664 does not.
  EXPECT_EQ(st.st_mode & 0133, 0u);
}

TEST(BookMasterFile, FileHeldByAnotherWriterIsRefusedAndLeftAlone) {
  test::WriteBytes(MasterPath(), "old\r\n\x1A");
  int other = ::open(MasterPath().c_str(), O_RDWR);
  ASSERT_GE(other, 0);
  // A flock lock belongs to the open file description, so a second open in the same process
  // conflicts just as another program would.
  ASSERT_EQ(::flock(other, LOCK_EX), 0);
  TBookMasterFile f(MasterPath());
  EXPECT_THROW(f.Open(), std::system_error);
  ::close(other);
  EXPECT_EQ(test::ReadBytes(MasterPath()), "old\r\n\x1A");
}

TEST(BookMasterFile, OtherWritersAreKeptOutWhileItIsOpenAndLetInAfter) {
  TBookMasterFile f(MasterPath());
  f.Open();
  int other = ::open(MasterPath().c_str(), O_RDWR);
  ASSERT_GE(other, 0);
  // LOCK_NB makes a held lock an immediate error; without it the test would wait forever for its
  // own lock.
  EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(errno, EWOULDBLOCK);
  f.WriteLine("x");
  f.Close();
  EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  ::close(other);
}

// /dev/full once stood in for a full disk here; a device is no master file, and is refused before
// anything is written (a full disk on a real file is the case below).
TEST(BookMasterFile, DeviceInPlaceOfTheFileIsRefusedAtOpen) {
  TBookMasterFile f("/dev/full");
  try {
    f.Open();
    ADD_FAILURE() << "opened a device";
  } catch (const EFileError& e) {
    EXPECT_EQ(e.Action(), TFileAction::NotAFile);
  }
  EXPECT_NO_THROW(f.Close());
}

// The disk fills in the middle of a line: a size limit on the process lets the first 100 bytes of
// the line through and refuses the rest, as a full disk does.
TEST(BookMasterFile, LineCutShortByAFullDiskIsTakenBackWhole) {
  const std::string before = "old\r\n";
  test::WriteBytes(MasterPath(), before);
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    // By default SIGXFSZ kills the process; ignored, the write past the limit fails with EFBIG
    // instead.
    signal(SIGXFSZ, SIG_IGN);
    // The limit holds for the whole process, hence the child. It is 5 + 100 = 105 bytes.
    const rlimit limit{before.size() + 100, before.size() + 100};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(3);
    TBookMasterFile f(MasterPath());
    f.Open();
    try {
      f.WriteLine(std::string(1000, 'x'));
    } catch (const std::system_error& e) {
      // _exit runs no destructors and f is still open, so WriteLine itself must have cut the file
      // back before throwing.
      _exit(e.code().value() == EFBIG ? 0 : 2);
    }
    _exit(1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the write went through, 2: another error, 3: no limit";
  EXPECT_EQ(test::ReadBytes(MasterPath()), before);
  AppendOne(MasterPath(), "next");
  EXPECT_EQ(test::ReadBytes(MasterPath()), before + "next\r\n");
}

}  // namespace
}  // namespace sorvik
