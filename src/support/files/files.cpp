// Files and folders by name: what is there, making folders, appending, replacing by a copy.
#include "support/files/files.h"

#include <cerrno>

#include "support/files/durable_file.h"
#include "support/files/file_error.h"
#include "support/files/file_io.h"
#include "support/files/file_primitives.h"
#include "support/files/path_style.h"

namespace sorvik {

bool IsAbsolutePath(std::string_view path) { return IsAbsolutePathIn(kHostPathStyle, path); }

std::size_t FileNameStart(std::string_view path) { return FileNameStartIn(kHostPathStyle, path); }

bool FileExists(const std::string& path) { return ProbePath(path).Kind == TPathKind::Regular; }

// Made level by level, each parent found with FileNameStart, which never stops inside a
// double-byte character (on Windows "\" is the second byte of many).
int CreateFolders(const std::string& path) {
  std::string folder = path;
  while (folder.size() > 1 && FileNameStart(folder) == folder.size() && folder.back() != ':') folder.pop_back();
  if (folder.empty() || FileNameStart(folder) == folder.size()) return 0;  // a root: "/", "C:"
  const TPathInfo info = ProbePath(folder);
  if (info.Kind != TPathKind::Missing) return info.Kind == TPathKind::Folder ? 0 : ENOTDIR;
  if (const std::size_t start = FileNameStart(folder); start > 0) {
    if (int error = CreateFolders(folder.substr(0, start))) return error;
  }
  const int error = MakeFolder(folder);
  // Made by another program in between.
  if (error == 0 || ProbePath(folder).Kind == TPathKind::Folder) return 0;
  return error;
}

// The file is open only for the length of one call.
void AppendToFile(const std::string& path, std::string_view bytes) {
  TFileHandle file(path, TOpenMode::AppendShared);
  WriteAll(file, bytes);
  file.Close();
}

// The copy goes beside the target and is then moved over it in one step, rather than straight
// onto the target, which leaves a part-written target when it fails midway.
bool ReplaceWithCopy(const std::string& source, const std::string& target) {
  std::optional<TFileHandle> from;
  try {
    from.emplace(source, TOpenMode::Read);
  } catch (const EFileError&) {
    return false;
  }
  return ReplaceFileWith(target, {.KeepPermissions = false, .FolderSyncMatters = false}, [&](TFileHandle& to) {
    char block[64 * 1024];
    for (std::uint64_t offset = 0;;) {
      const std::size_t n = from->ReadAt(block, sizeof block, offset);
      if (n == 0) return;
      WriteAll(to, {block, n});
      offset += n;
    }
  });
}

}  // namespace sorvik
