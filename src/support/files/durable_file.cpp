// Whole-file replacement with syncs, exact range reads, and the cut of an appender's own tail.
#include "support/files/durable_file.h"

#include <cerrno>
#include <chrono>
#include <thread>

#include "support/files/file_error.h"
#include "support/files/file_io.h"
#include "support/files/file_primitives.h"
#include "support/files/held_file_retry.h"
#include "support/files/unique_file.h"

namespace sorvik {
namespace {

int RenameOverWhileHeld(const std::string& from, const std::string& to) {
  int error = RenameOver(from, to);
  for (const std::chrono::milliseconds delay : kHeldRetryDelays) {
    if (error != EBUSY) break;
    std::this_thread::sleep_for(delay);
    error = RenameOver(from, to);
  }
  return error;
}

}  // namespace

std::optional<std::uint64_t> RegularFileSize(const std::string& path) {
  const TPathInfo info = ProbePath(path);
  if (info.Kind != TPathKind::Regular) return std::nullopt;
  return info.Size;
}

std::optional<std::string> ReadFileRange(const std::string& path, std::uint64_t offset, std::size_t length) {
  try {
    const TFileHandle file(path, TOpenMode::Read);
    if (!file.IsRegular()) return std::nullopt;
    std::string bytes(length, '\0');
    bytes.resize(ReadAtExactly(file, bytes.data(), length, offset));
    return bytes;
  } catch (const EFileError&) {
    return std::nullopt;
  }
}

std::optional<std::string> ReadFileBytes(const std::string& path) {
  try {
    const TFileHandle file(path, TOpenMode::Read);
    if (!file.IsRegular()) return std::nullopt;
    return ReadAll(file);
  } catch (const EFileError&) {
    return std::nullopt;
  }
}

bool ReplaceFileWhole(const std::string& path, std::string_view bytes, const TReplaceOptions& options) {
  return ReplaceFileWith(path, options, [&](TFileHandle& file) { WriteAll(file, bytes); });
}

bool ReplaceFileWith(const std::string& path, const TReplaceOptions& options,
                     const std::function<void(TFileHandle&)>& write) {
  std::string partial;
  try {
    TFileHandle file = CreateUniqueFile(path, partial);
    if (options.KeepPermissions) file.TakePermissionsOf(path);
    write(file);
    file.Sync();
    file.Close();
  } catch (const EFileError&) {
    if (!partial.empty()) RemoveFileEntry(partial);
    return false;
  }
  if (const int error = RenameOverWhileHeld(partial, path); error != 0) {
    // The new bytes are whole and on the disk in the new file: they are what goes in place.
    const std::optional<std::string> bytes =
        error == EBUSY && options.RewriteWhenHeld ? ReadFileBytes(partial) : std::nullopt;
    RemoveFileEntry(partial);
    return bytes && RewriteFileInPlace(path, *bytes);
  }
  // Without this the rename may still be lost in a power cut after the caller went on.
  return SyncFolderOf(path) == 0 || !options.FolderSyncMatters;
}

bool RewriteFileInPlace(const std::string& path, std::string_view bytes) {
  std::optional<TFileHandle> held;
  std::string old;
  try {
    held.emplace(path, TOpenMode::Rewrite);
    if (!held->IsRegular()) return false;
    old = ReadAll(*held);
  } catch (const EFileError&) {
    return false;
  }
  TFileHandle& file = *held;
  try {
    // A full disk then fails here, while every old byte is still in its place.
    if (bytes.size() > old.size()) file.Truncate(bytes.size());
  } catch (const EFileError&) {
    try {
      file.Truncate(old.size());
    } catch (const EFileError&) {
    }
    return false;
  }
  try {
    WriteAllAt(file, bytes, 0);
    file.Truncate(bytes.size());
    file.Sync();
    if (ReadAll(file) == bytes) return true;
  } catch (const EFileError&) {
  }
  try {
    WriteAllAt(file, old, 0);
    file.Truncate(old.size());
    file.Sync();
  } catch (const EFileError&) {
  }
  return false;
}

bool SyncFile(const std::string& path) {
  try {
    TFileHandle file(path, TOpenMode::Sync);
    file.Sync();
    return true;
  } catch (const EFileError&) {
    return false;
  }
}

namespace {

// The one file whose sync is noted; a run appends to one book master file.
struct TSyncedSize {
  std::string Path;
  std::optional<std::uint64_t> Size;
};

TSyncedSize& LastSynced() {
  static TSyncedSize synced;
  return synced;
}

}  // namespace

void NoteSyncedSize(const std::string& path, std::uint64_t size) { LastSynced() = {path, size}; }

bool SyncFileUnlessSynced(const std::string& path) {
  const TSyncedSize& synced = LastSynced();
  // The size is taken before the sync, so that every byte it counts is one the sync covers.
  const std::optional<std::uint64_t> size = RegularFileSize(path);
  if (synced.Size && synced.Path == path && size == synced.Size) return true;
  // A file that is not there holds nothing to lose; noted as empty, the empty file an appender's
  // open then makes needs no sync either.
  if (!size) {
    NoteSyncedSize(path, 0);
    return true;
  }
  if (!SyncFile(path)) return false;
  NoteSyncedSize(path, *size);
  return true;
}

// The appender's own hold on the file (books/book_master_file.h): the cut takes the same, so it
// fails, never waits, while an appender is at work, and keeps one from starting meanwhile.
bool CutFileBack(const std::string& path, std::uint64_t size) {
  try {
    TFileHandle file(path, TOpenMode::Cut);
    if (!file.IsRegular() || !file.TryLockExclusive()) return false;
    if (file.Size() <= size) return true;
    file.Truncate(size);
    file.Sync();
    return true;
  } catch (const EFileError&) {
    return false;
  }
}

}  // namespace sorvik
