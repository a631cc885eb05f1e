// Appending to the book master file: create or append, end-of-file cut, exclusive lock.
#include "support/book_master_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace sorvik {
namespace {

constexpr char kEndOfFile = '\x1A';
constexpr off_t kEndOfFileWindow = 128;

[[noreturn]] void Fail(int err, const std::string& what, const std::string& path) {
  throw std::system_error(err, std::generic_category(), what + " " + path);
}

}  // namespace

TBookMasterFile::~TBookMasterFile() {
  if (fd_ >= 0) ::close(fd_);
}

// Other writers are kept out with an exclusive flock for as long as the file is open: the
// counterpart of opening it without sharing write access. The lock is advisory, so it binds
// programs that lock as well; readers are never hindered. It is asked for without blocking: a
// file held by another writer fails like a file that cannot be opened, rather than freezing the
// window, whose thread this runs on, for as long as the other holds it.
void TBookMasterFile::Open() {
  int fd = ::open(path_.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) Fail(errno, "Cannot open the book master file", path_);
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int err = errno;
    ::close(fd);
    Fail(err, "Another program is writing the book master file", path_);
  }
  fd_ = fd;
  try {
    CutAtEndOfFileMark();
  } catch (...) {
    ::close(fd_);
    fd_ = -1;
    throw;
  }
}

// Files kept by older tools may end with a 0x1A end-of-file byte (and padding after it); a line
// appended behind it would be invisible to readers that stop there.
void TBookMasterFile::CutAtEndOfFileMark() {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) Fail(errno, "Cannot examine the book master file", path_);
  const off_t size = st.st_size;
  if (size <= 0) return;
  const off_t start = size - std::min(size, kEndOfFileWindow);
  char tail[kEndOfFileWindow];
  off_t got = 0;
  while (got < size - start) {
    ssize_t n = ::pread(fd_, tail + got, static_cast<std::size_t>(size - start - got), start + got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail(errno, "Cannot read the book master file", path_);
    if (n == 0) break;
    got += n;
  }
  const char* mark = std::find(tail, tail + got, kEndOfFile);
  if (mark == tail + got) return;
  if (::ftruncate(fd_, start + (mark - tail)) != 0) Fail(errno, "Cannot cut the book master file", path_);
}

void TBookMasterFile::WriteLine(std::string_view line) {
  std::string whole;
  whole.reserve(line.size() + 2);
  whole.append(line);
  whole.append("\r\n");
  // A short write (a full disk, a signal) is continued, not started again, so no byte is doubled;
  // the lock keeps other writers from appending in between.
  std::size_t done = 0;
  while (done < whole.size()) {
    ssize_t n = ::write(fd_, whole.data() + done, whole.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail(errno, "Cannot write the book master file", path_);
    if (n == 0) Fail(EIO, "Cannot write the book master file", path_);
    done += static_cast<std::size_t>(n);
  }
}

void TBookMasterFile::Close() {
  if (fd_ < 0) return;
  int fd = fd_;
  fd_ = -1;
  // close releases the lock; an error here may mean the data did not reach the disk.
  if (::close(fd) != 0 && errno != EINTR) Fail(errno, "Cannot close the book master file", path_);
}

}  // namespace sorvik
