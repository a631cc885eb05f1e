// The ini files on disk: read whole under the ini rules and a bound, a write replacing the file whole.
#include "support/settings/ini_file.h"

#include <cerrno>
#include <chrono>
#include <thread>

#include "support/files/durable_file.h"
#include "support/files/file_error.h"
#include "support/files/file_primitives.h"
#include "support/files/held_file_retry.h"
#include "support/files/shown_path.h"
#include "support/text/log_texts.h"

namespace sorvik {
namespace {

// The path goes in by hand, not through printf: it may hold "%".
std::string TooLarge(const std::string& fileName) {
  std::string text = kLogCannotRead.str();
  text.replace(text.find("%s"), 2, ShownPath(fileName));
  std::string why = kLogIniTooLarge.str();
  why.replace(why.find("%d"), 2, std::to_string(kMaxIniFileSize));
  return text + ": " + why;
}

TFileHandle OpenWhileHeld(const std::string& fileName) {
  for (const std::chrono::milliseconds delay : kHeldRetryDelays) {
    try {
      return TFileHandle(fileName, TOpenMode::Read);
    } catch (const EFileError& e) {
      if (e.Action() != TFileAction::HeldByAnother) throw;
    }
    std::this_thread::sleep_for(delay);
  }
  return TFileHandle(fileName, TOpenMode::Read);
}

}  // namespace

IniWriteError::IniWriteError(const std::string& fileName)
    : std::runtime_error(ShownPath(fileName) + kLogIniNotWritten.str()) {}

TIniFileText ReadIniFile(const std::string& fileName) {
  const TPathInfo info = ProbePath(fileName);
  if (info.Kind == TPathKind::Missing && (info.Error == ENOENT || info.Error == ENOTDIR)) return {};
  if (info.Kind == TPathKind::Regular && info.Size > kMaxIniFileSize) return {std::nullopt, TooLarge(fileName)};
  try {
    const TFileHandle file = OpenWhileHeld(fileName);
    if (!file.IsRegular()) throw EFileError(EINVAL, TFileAction::NotAFile, fileName);
    // Read to the bound only, should the file have grown since it was measured.
    std::string text;
    char block[16 * 1024];
    while (text.size() <= kMaxIniFileSize) {
      const std::size_t n = file.ReadAt(block, sizeof block, text.size());
      if (n == 0) break;
      text.append(block, n);
    }
    if (text.size() > kMaxIniFileSize) return {std::nullopt, TooLarge(fileName)};
    TIniFileText read{std::move(text), {}};
    read.Utf16 = Utf16OrderOf(*read.Text);
    if (read.Utf16 != TUtf16Order::None) {
      std::string converted = Utf16ToCp932(*read.Text);
      read.Utf16RoundTrips = Cp932ToUtf16(converted, read.Utf16) == *read.Text;
      read.Text = std::move(converted);
    }
    return read;
  } catch (const EFileError& e) {
    // Gone between the look and the open: missing, as above.
    if (e.Action() == TFileAction::Open && (e.code().value() == ENOENT || e.code().value() == ENOTDIR)) return {};
    return {std::nullopt, e.what()};
  }
}

std::string ReadProfileString(const std::string& fileName, std::string_view section, std::string_view key,
                              const std::string& fallback) {
  const std::optional<std::string> text = ReadIniFile(fileName).Text;
  if (!text) return fallback;
  std::optional<std::string> value = FindProfileValue(*text, section, key);
  return value ? *value : fallback;
}

TProfileSection ReadProfileSection(const std::string& fileName, std::string_view section) {
  const std::optional<std::string> text = ReadIniFile(fileName).Text;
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
  TUtf16Order utf16 = TUtf16Order::None;
  if (info.Kind == TPathKind::Missing) {
    // Only a missing file is made anew; a path through a file is a failure.
    if (info.Error != ENOENT) throw IniWriteError(fileName);
  } else {
    // The replacement would go through even for a file the user made read-only, as only the
    // folder's permissions govern a rename; a file we may not write must stay as it is.
    if (info.Kind != TPathKind::Regular || !MayWriteFile(target)) throw IniWriteError(fileName);
    // What cannot be read (held, past the bound) is never replaced by what was made without it.
    TIniFileText bytes = ReadIniFile(target);
    if (!bytes.Text || (bytes.Utf16 != TUtf16Order::None && !bytes.Utf16RoundTrips)) throw IniWriteError(fileName);
    text = std::move(*bytes.Text);
    utf16 = bytes.Utf16;
  }
  // The rename is made durable by syncing the folder; a failure there loses nothing that a crash
  // could not also lose, so it is not reported. A file another program holds (an editor, a sync
  // tool) would otherwise lose the user's ticks at every close.
  // A file that already says all of it is left alone: the window stores its page and ticks at
  // every close, and they are mostly what they were.
  std::string replacement = SetProfileValues(text, section, entries);
  if (info.Kind != TPathKind::Missing && replacement == text) return;
  const TReplaceOptions options{
      .KeepPermissions = info.Kind != TPathKind::Missing, .FolderSyncMatters = false, .RewriteWhenHeld = true};
  if (utf16 != TUtf16Order::None) replacement = Cp932ToUtf16(replacement, utf16);
  if (!ReplaceFileWhole(target, replacement, options)) throw IniWriteError(fileName);
}

}  // namespace sorvik
