// The file calls on POSIX systems: POSIX calls on the path bytes as they are.
#include "support/files/file_primitives.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "support/files/durable_steps.h"
#include "support/files/file_error.h"
#include "support/platform/posix/data_sync.h"

namespace sorvik {
namespace {

int FlagsOf(TOpenMode mode) {
  switch (mode) {
    case TOpenMode::Read:
    case TOpenMode::Sync:  // a descriptor opened for reading syncs the file's data as well
      return O_RDONLY;
    case TOpenMode::Cut:
    case TOpenMode::Rewrite:
      return O_RDWR;
    case TOpenMode::Append:
      return O_RDWR | O_APPEND | O_CREAT;
    case TOpenMode::AppendShared:  // the logs: a link planted at one is never written through
      return O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW;
    case TOpenMode::Journal:  // made by a whole replacement first; a link planted since is never followed
      return O_WRONLY | O_APPEND | O_NOFOLLOW;
    case TOpenMode::CreateNew:
    case TOpenMode::CreateProbe:
      return O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW;
    case TOpenMode::Lock:
      return O_RDWR | O_CREAT | O_NOFOLLOW;
    case TOpenMode::LockReadOnly:  // flock binds a descriptor opened for reading as well
      return O_RDONLY | O_NOFOLLOW;
  }
  return O_RDONLY;
}

// What the file system does not offer: nothing to wait for on the disk.
bool SyncNotOffered(int error) { return error == EINVAL || error == ENOTSUP || error == EOPNOTSUPP; }

bool Creates(TOpenMode mode) { return mode == TOpenMode::CreateNew || mode == TOpenMode::CreateProbe; }

int Fd(std::intptr_t native) { return static_cast<int>(native); }

bool AppendsLines(TOpenMode mode) { return mode == TOpenMode::Append || mode == TOpenMode::Journal; }

}  // namespace

TFileHandle::TFileHandle(std::string path, TOpenMode mode) : path_(std::move(path)), mode_(mode) {
  // The files others share (the lock, the record, the saved index) get what the umask allows.
  const int permissions = mode == TOpenMode::Append ? 0644 : 0666;
  // O_NONBLOCK: a FIFO's open would otherwise wait for its other end, for good.
  const int fd = ::open(path_.c_str(), FlagsOf(mode) | O_CLOEXEC | O_NONBLOCK, permissions);
  if (fd < 0) {
    // A FIFO opened for writing with no reader says ENXIO.
    if (errno == ENXIO) throw EFileError(ENXIO, TFileAction::NotAFile, path_);
    throw EFileError(errno, Creates(mode) ? TFileAction::Create : TFileAction::Open, path_);
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) {
    ::close(fd);
    throw EFileError(EINVAL, TFileAction::NotAFile, path_);
  }
  // The file a replacement just made has one name; a second is a hard link planted since.
  if (mode == TOpenMode::Journal && st.st_nlink != 1) {
    ::close(fd);
    throw EFileError(EMLINK, TFileAction::Open, path_);
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  native_ = fd;
}

void TFileHandle::CloseQuietly(std::intptr_t native) { ::close(Fd(native)); }

bool TFileHandle::IsRegular() const {
  struct stat st {};
  return ::fstat(Fd(native_), &st) == 0 && S_ISREG(st.st_mode);
}

std::uint64_t TFileHandle::Size() const {
  struct stat st {};
  if (::fstat(Fd(native_), &st) != 0) throw EFileError(errno, TFileAction::Read, path_);
  return static_cast<std::uint64_t>(st.st_size);
}

// May return fewer than n bytes; for a nonzero n, 0 means that offset is at or past the end. The
// descriptor's own position does not move.
std::size_t TFileHandle::ReadAt(char* buffer, std::size_t n, std::uint64_t offset) const {
  for (;;) {
    const ssize_t got = ::pread(Fd(native_), buffer, n, static_cast<off_t>(offset));
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) throw EFileError(errno, TFileAction::Read, path_);
  }
}

std::size_t TFileHandle::Write(std::string_view bytes) {
  if (AppendsLines(mode_)) BeforeDurableStep(TDurableStep::Append, path_);
  for (;;) {
    const ssize_t n = ::write(Fd(native_), bytes.data(), bytes.size());
    if (n > 0) return static_cast<std::size_t>(n);
    if (n < 0 && errno == EINTR) continue;
    throw EFileError(n < 0 ? errno : EIO, TFileAction::Write, path_);
  }
}

std::size_t TFileHandle::WriteAt(std::string_view bytes, std::uint64_t offset) {
  for (;;) {
    // On Linux a descriptor opened with O_APPEND ignores this offset and writes at the end, so the
    // append modes do not suit this call.
    const ssize_t n = ::pwrite(Fd(native_), bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (n > 0) return static_cast<std::size_t>(n);
    if (n < 0 && errno == EINTR) continue;
    throw EFileError(n < 0 ? errno : EIO, TFileAction::Write, path_);
  }
}

void TFileHandle::Truncate(std::uint64_t size) {
  BeforeDurableStep(TDurableStep::Truncate, path_);
  if (::ftruncate(Fd(native_), static_cast<off_t>(size)) != 0) throw EFileError(errno, TFileAction::Truncate, path_);
}

// Advisory: it binds programs that lock as well, and never hinders a reader.
bool TFileHandle::TryLockExclusive() {
  if (::flock(Fd(native_), LOCK_EX | LOCK_NB) == 0) return true;
  // Another holder is an ordinary answer for the caller, not an error.
  if (errno == EWOULDBLOCK) return false;
  throw EFileError(errno, TFileAction::Open, path_);
}

void TFileHandle::Sync() {
  BeforeDurableStep(TDurableStep::Sync, path_);
  if (::fsync(Fd(native_)) != 0 && !SyncNotOffered(errno)) throw EFileError(errno, TFileAction::Write, path_);
}

void TFileHandle::DataSync() {
  BeforeDurableStep(TDurableStep::DataSync, path_);
  if (posix::SyncFileData(Fd(native_)) != 0 && !SyncNotOffered(errno))
    throw EFileError(errno, TFileAction::Write, path_);
}

void TFileHandle::TakePermissionsOf(const std::string& original) {
  struct stat st {};
  // The mask drops the file type and keeps the mode bits: 0100644 becomes 0644.
  if (::stat(original.c_str(), &st) != 0 || ::fchmod(Fd(native_), st.st_mode & 07777) != 0) {
    throw EFileError(errno, TFileAction::Write, path_);
  }
}

// An error here may mean the data did not reach the disk; after EINTR the descriptor is gone anyway.
void TFileHandle::Close() {
  if (!IsOpen()) return;
  const int fd = Fd(native_);
  // Cleared before the close, so a second Close returns at once and cannot hit a number the system
  // has since given to another file.
  native_ = kNone;
  if (::close(fd) != 0 && errno != EINTR) throw EFileError(errno, TFileAction::Close, path_);
}

TPathInfo ProbePath(const std::string& path) {
  struct stat st {};
  // Any failure of stat ends up as Missing, a forbidden folder as well as an absent entry; only
  // the errno tells them apart. A link is followed, so a dangling one is Missing too.
  if (::stat(path.c_str(), &st) != 0) return {TPathKind::Missing, 0, errno};
  if (S_ISREG(st.st_mode)) return {TPathKind::Regular, static_cast<std::uint64_t>(st.st_size), 0};
  return {S_ISDIR(st.st_mode) ? TPathKind::Folder : TPathKind::Other, 0, 0};
}

int MakeFolder(const std::string& path) { return ::mkdir(path.c_str(), 0777) == 0 ? 0 : errno; }

int RemoveFileEntry(const std::string& path) { return ::unlink(path.c_str()) == 0 ? 0 : errno; }

int RenameOver(const std::string& from, const std::string& to) {
  BeforeDurableStep(TDurableStep::Rename, to);
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int SyncFolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  BeforeDurableStep(TDurableStep::FolderSync, path);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int error = ::fsync(fd) == 0 || SyncNotOffered(errno) ? 0 : errno;
  ::close(fd);
  return error;
}

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  return names;
}

bool MayWriteFile(const std::string& path) { return ::access(path.c_str(), W_OK) == 0; }

std::string FollowedLink(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  // realpath allocates the result, hence the free below; it gives null when the link's target does
  // not exist, and the link's own path is then returned.
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return path;
  std::string resolved = real;
  std::free(real);
  return resolved;
}

}  // namespace sorvik
