// Appending to the book master file: create or append, end-of-file cut, whole lines only, exclusive lock.
#include "support/book_master_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "support/file_error.h"
#include "support/master_file_end.h"

namespace sorvik {
namespace {

// Reads up to `n` bytes at `offset`; fewer only at the end of the file.
std::size_t ReadAt(int fd, char* buf, std::size_t n, off_t offset, const std::string& path) {
  std::size_t got = 0;
  while (got < n) {
    ssize_t r = ::pread(fd, buf + got, n - got, offset + static_cast<off_t>(got));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) throw EFileError(errno, TFileAction::Read, path);
    if (r == 0) break;
    got += static_cast<std::size_t>(r);
  }
  return got;
}

off_t SizeOf(int fd, const std::string& path) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) throw EFileError(errno, TFileAction::Read, path);
  return st.st_size;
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
  if (fd < 0) throw EFileError(errno, TFileAction::Open, path_);
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int err = errno;
    ::close(fd);
    throw EFileError(err, err == EWOULDBLOCK ? TFileAction::HeldByAnother : TFileAction::Open, path_);
  }
  fd_ = fd;
  try {
    CutAtEndOfFileMark();
    SettleLineStart();
  } catch (...) {
    ::close(fd_);
    fd_ = -1;
    throw;
  }
}

// The decisions are the file end's (master_file_end.h); here only the reading and the cut.
void TBookMasterFile::CutAtEndOfFileMark() {
  const off_t size = SizeOf(fd_, path_);
  if (size <= 0) return;
  const off_t start = size - std::min<off_t>(size, kEndOfFileWindow);
  char tail[kEndOfFileWindow];
  const std::size_t got = ReadAt(fd_, tail, static_cast<std::size_t>(size - start), start, path_);
  const std::size_t kept = BytesBeforeEndOfFileMark({tail, got});
  if (kept == got) return;
  if (::ftruncate(fd_, start + static_cast<off_t>(kept)) != 0) throw EFileError(errno, TFileAction::Truncate, path_);
}

void TBookMasterFile::SettleLineStart() {
  lineStart_.clear();
  const off_t size = SizeOf(fd_, path_);
  if (size <= 0) return;
  char last[2];
  const off_t from = size - std::min<off_t>(size, 2);
  const std::size_t got = ReadAt(fd_, last, static_cast<std::size_t>(size - from), from, path_);
  lineStart_ = LineStartAfter({last, got});
}

void TBookMasterFile::WriteLine(std::string_view line) {
  const std::string whole = MasterFileLine(lineStart_, line);
  const off_t lineBegins = SizeOf(fd_, path_);
  // A short write (a full disk, a signal) is continued, not started again, so no byte is doubled;
  // the lock keeps other writers from appending in between.
  std::size_t done = 0;
  while (done < whole.size()) {
    ssize_t n = ::write(fd_, whole.data() + done, whole.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int err = n < 0 ? errno : EIO;
      // A line is there whole or not at all: the next run's first line must not be glued to a
      // part of this one. Should even the cut fail, the next Open starts its line anew.
      if (done > 0) (void)::ftruncate(fd_, lineBegins);
      throw EFileError(err, TFileAction::Write, path_);
    }
    done += static_cast<std::size_t>(n);
  }
  lineStart_.clear();
}

void TBookMasterFile::Close() {
  if (fd_ < 0) return;
  int fd = fd_;
  fd_ = -1;
  // close releases the lock; an error here may mean the data did not reach the disk.
  if (::close(fd) != 0 && errno != EINTR) throw EFileError(errno, TFileAction::Close, path_);
}

}  // namespace sorvik
