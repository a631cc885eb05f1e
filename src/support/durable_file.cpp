// Whole-file replacement with syncs, exact range reads, and the cut of an appender's own tail.
#include "support/durable_file.h"

#include <cerrno>

#include "support/file_error.h"
#include "support/file_io.h"
#include "support/platform/file_primitives.h"
#include "support/unique_file.h"

namespace sorvik {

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
    std::string bytes;
    char block[16 * 1024];
    for (;;) {
      const std::size_t n = file.ReadAt(block, sizeof block, bytes.size());
      if (n == 0) return bytes;
      bytes.append(block, n);
    }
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
  if (RenameOver(partial, path) != 0) {
    RemoveFileEntry(partial);
    return false;
  }
  // Without this the rename may still be lost in a power cut after the caller went on.
  return SyncFolderOf(path) == 0 || !options.FolderSyncMatters;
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

bool RemoveFile(const std::string& path) {
  const int error = RemoveFileEntry(path);
  return error == 0 || error == ENOENT;
}

}  // namespace sorvik
