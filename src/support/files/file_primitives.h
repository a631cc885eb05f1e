// The file calls each platform gives, and nothing more: one handle, a few calls by name, one way to fail.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

// How a file is opened. What others may do meanwhile follows the purpose: Windows states it in
// the sharing mode, Linux has no such thing (its appenders keep each other out with the lock).
enum class TOpenMode {
  Read,          // an existing file, for reading; others may go on writing, renaming or removing it
  Sync,          // an existing file, only to push what others wrote to it to the disk
  Cut,           // an existing file, for reading and cutting; others may only read it meanwhile
  Rewrite,       // an existing file, for reading and writing anywhere; others may go on as they are
  Append,        // reading, and writing at the end only; created (0644) when missing; others may only read it
  AppendShared,  // writing at the end only; created when missing, never through a link; others may write too
  Journal,       // writing at the end only, of an existing file, never through a link; others may only read it
  CreateNew,     // a new file under this name; fails with EEXIST when anything is there, a link included
  CreateProbe,   // as CreateNew, for a file that is only made to be removed again at once
  Lock,          // only to hold a lock on; created (0666 less the umask) when missing, never through a link
  LockReadOnly,  // as Lock, on an existing file another user made, which this one may only read
};

// An open file: always a regular file or a folder. Opening never waits: a pipe, a device or a
// socket under the name (which could hold the open for good) fails as TFileAction::NotAFile.
// Every failure throws EFileError naming the file, with the system's reason as an errno number
// (on Windows mapped once, in win32_text.h's ErrnoOf); opening fails as TFileAction::Open (Create
// for the CreateNew modes, HeldByAnother where the system says another program holds the file).
class TFileHandle {
 public:
  TFileHandle() = default;
  TFileHandle(std::string path, TOpenMode mode);
  TFileHandle(TFileHandle&& other) noexcept;
  TFileHandle& operator=(TFileHandle&& other) noexcept;
  TFileHandle(const TFileHandle&) = delete;
  TFileHandle& operator=(const TFileHandle&) = delete;
  // Closes without a word; a writer that must know calls Close.
  ~TFileHandle();

  bool IsOpen() const { return native_ != kNone; }
  const std::string& Path() const { return path_; }
  // A file on a disk, not a folder, a device or a pipe.
  bool IsRegular() const;
  std::uint64_t Size() const;
  // One read of at most `n` bytes at `offset`: how many came, 0 at the end of the file.
  std::size_t ReadAt(char* buffer, std::size_t n, std::uint64_t offset) const;
  // One write of some of `bytes` (at the end in the append modes, else after the last write): how
  // many went out, never 0.
  std::size_t Write(std::string_view bytes);
  // One write of some of `bytes` at `offset`: how many went out, never 0.
  std::size_t WriteAt(std::string_view bytes, std::uint64_t offset);
  void Truncate(std::uint64_t size);
  // Takes the lock that the book master file's appenders take, without waiting: false when
  // another holds it. Linux: an exclusive flock. Windows: the range past the file's end, since a
  // Windows lock also binds readers and every byte already written must stay readable.
  bool TryLockExclusive();
  // The file's data on the disk before it returns; a file the system cannot sync (a device)
  // counts as synced.
  void Sync();
  // The file's data and what is needed to read it back (its size) on the disk before it returns,
  // without the times a full sync also waits for: Linux fdatasync; Windows has only the full
  // flush.
  void DataSync();
  // Linux: gives the file the permission bits of `original`. Windows keeps no such bits.
  void TakePermissionsOf(const std::string& original);
  void Close();

  // The system's handle, given up by this object (for a lock held as long as the process runs),
  // and how such a handle is let go again.
  std::intptr_t Release();
  static void CloseQuietly(std::intptr_t native);

 private:
  static constexpr std::intptr_t kNone = -1;  // also INVALID_HANDLE_VALUE

  std::string path_;
  TOpenMode mode_ = TOpenMode::Read;
  std::intptr_t native_ = kNone;  // a descriptor on Linux, a HANDLE on Windows
};

enum class TPathKind { Missing, Regular, Folder, Other };

struct TPathInfo {
  TPathKind Kind = TPathKind::Missing;
  std::uint64_t Size = 0;  // of a regular file
  int Error = 0;           // why it is missing: ENOENT when nothing is there
};

// What is at `path`, following links as opening it would.
TPathInfo ProbePath(const std::string& path);

// These give 0, or the system's errno number.
int MakeFolder(const std::string& path);  // one level
int RemoveFileEntry(const std::string& path);
// Moves `from` over `to` in one step (on Windows written through to the disk before it returns).
// EBUSY when another program holds `to` open in a way that keeps it from being replaced (Windows).
int RenameOver(const std::string& from, const std::string& to);
// Makes a rename in the folder of `path` durable: Linux syncs the folder; Windows needs nothing. A
// file system that offers no folder sync (EINVAL, ENOTSUP: some network and shared mounts) gives
// 0, as a file it cannot sync counts as synced.
int SyncFolderOf(const std::string& path);

// The names in `folder` ("." and ".." left out); none when it cannot be read. Windows: names
// whose characters the code page lacks are left out, as no path could name them.
std::vector<std::string> FolderEntries(const std::string& folder);

// Whether this process may write the existing file (Linux: access; Windows: not read-only).
bool MayWriteFile(const std::string& path);

// Where a symbolic link at `path` leads (Linux), else `path` as it is.
std::string FollowedLink(const std::string& path);

}  // namespace sorvik
