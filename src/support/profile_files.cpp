// The ini files on disk: read whole under the ini rules, a write replacing the file whole.
#include <cerrno>

#include "support/durable_file.h"
#include "support/ini_file.h"
#include "support/platform/file_primitives.h"

namespace sorvik {

std::string ReadProfileString(const std::string& fileName, std::string_view section, std::string_view key,
                              const std::string& fallback) {
  const std::optional<std::string> text = ReadFileBytes(fileName);
  if (!text) return fallback;
  std::optional<std::string> value = FindProfileValue(*text, section, key);
  return value ? *value : fallback;
}

TProfileSection ReadProfileSection(const std::string& fileName, std::string_view section) {
  const std::optional<std::string> text = ReadFileBytes(fileName);
  return text ? FindProfileSection(*text, section) : TProfileSection();
}

void WriteProfileString(const std::string& fileName, std::string_view section, std::string_view key,
                        std::string_view value) {
  WriteProfileStrings(fileName, section, {{std::string(key), std::string(value)}});
}

// Not the system's profile functions: they rewrite the file in place, so a full disk or a crash
// part way leaves a file cut short, and several entries would mean as many rewrites. Here the file
// is read once, every entry set in its bytes, and the file replaced whole.
void WriteProfileStrings(const std::string& fileName, std::string_view section,
                         const std::vector<TProfileEntry>& entries) {
  // An ini that is a link of the user's is kept a link: the replacement lands where it points.
  const std::string target = FollowedLink(fileName);
  const TPathInfo info = ProbePath(target);
  std::string text;
  if (info.Kind == TPathKind::Missing) {
    // Only a missing file is made anew; a path through a file is a failure.
    if (info.Error != ENOENT) throw IniWriteError(fileName);
  } else {
    // The replacement would go through even for a file the user made read-only, as only the
    // folder's permissions govern a rename; a file we may not write must stay as it is.
    if (info.Kind != TPathKind::Regular || !MayWriteFile(target)) throw IniWriteError(fileName);
    std::optional<std::string> bytes = ReadFileBytes(target);
    if (!bytes) throw IniWriteError(fileName);
    text = std::move(*bytes);
  }
  // The rename is made durable by syncing the folder; a failure there loses nothing that a crash
  // could not also lose, so it is not reported. A file another program holds (an editor, a sync
  // tool) would otherwise lose the user's ticks at every close.
  const TReplaceOptions options{
      .KeepPermissions = info.Kind != TPathKind::Missing, .FolderSyncMatters = false, .RewriteWhenHeld = true};
  if (!ReplaceFileWhole(target, SetProfileValues(text, section, entries), options)) throw IniWriteError(fileName);
}

}  // namespace sorvik
