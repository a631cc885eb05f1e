// Small files replaced whole and made durable, and the exact reads that check what another file holds.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace sorvik {

class TFileHandle;

// The whole content of a regular file; nothing when it is missing or cannot be read.
std::optional<std::string> ReadFileBytes(const std::string& path);

// The size of a regular file; nothing when there is none at `path`.
std::optional<std::uint64_t> RegularFileSize(const std::string& path);

// Up to `length` bytes from `offset` on (fewer at the end of the file, none past it); nothing
// when the file cannot be read.
std::optional<std::string> ReadFileRange(const std::string& path, std::uint64_t offset, std::size_t length);

// How a replacement treats what it replaces.
struct TReplaceOptions {
  bool KeepPermissions = false;   // the new file gets the old one's permission bits (it must exist)
  bool FolderSyncMatters = true;  // a folder that cannot be synced fails the replacement
  // Another program may hold the file open so that it cannot be replaced (Windows: opened without
  // delete sharing). The replacement is tried a few times over about a second first; this lets it
  // then write the new bytes over the old ones in place (RewriteFileInPlace) where the holder
  // allows writing.
  bool RewriteWhenHeld = false;
};

// Replaces `path` with `bytes` in one step: a new file beside it (CreateUniqueFile, so a link
// planted there leads nowhere) is written and synced, renamed over it, and the folder synced, so
// that after a crash or a power cut the file holds either the old bytes or the new ones. False
// when a step failed; the old file then stays (but see RewriteWhenHeld).
bool ReplaceFileWhole(const std::string& path, std::string_view bytes, const TReplaceOptions& options = {});

// The same with the new file's bytes written by `write` (whose EFileError fails the replacement).
bool ReplaceFileWith(const std::string& path, const TReplaceOptions& options,
                     const std::function<void(TFileHandle&)>& write);

// Writes `bytes` over the existing regular file `path`, for a file that can be written but not
// replaced. Room for the new length is made before any old byte is overwritten, the new bytes are
// written and synced, and the file is read back. True only when it then holds exactly `bytes`.
// When a step fails the old bytes are written back and the function gives false; what it cannot
// promise, unlike a replacement, is the old or the new content after a crash in the middle, and a
// reader meanwhile may see a mix.
bool RewriteFileInPlace(const std::string& path, std::string_view bytes);

// Asks the system to put what was written to the file on the disk before it returns. False when
// the file cannot be opened or synced.
bool SyncFile(const std::string& path);

// The size at which this process has just put `path` on the disk itself (the book master file as
// each line's appender closes it). SyncFileUnlessSynced then skips the sync while the file still
// has that size: every byte this process wrote to it is on the disk already, and another sync
// would only wait for the disk again.
void NoteSyncedSize(const std::string& path, std::uint64_t size);
// SyncFile, unless the file still has the size NoteSyncedSize last gave for that path; a sync
// here notes the size it covered in turn. A file that is not there (or is no regular file) has
// nothing to sync: it is noted at size 0 and the call gives true.
bool SyncFileUnlessSynced(const std::string& path);

// Cuts the file back to `size` bytes, holding the exclusive lock its appenders take. False when it
// cannot be locked or cut; a file not longer than `size` is left as it is.
bool CutFileBack(const std::string& path, std::uint64_t size);

}  // namespace sorvik
