// Ini files on disk, read and written the way the Windows profile functions do it, a key or a
// section at a time; the rules over their text are in ini_text.h.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "support/settings/ini_text.h"
#include "support/text/utf16_text.h"

namespace sorvik {

// A failed write. what() is the code page 932 text "<file> に書き込めません".
class IniWriteError : public std::runtime_error {
 public:
  explicit IniWriteError(const std::string& fileName);
};

// Real ini files are a few kilobytes; one past this is refused unread, and never rewritten.
inline constexpr std::uint64_t kMaxIniFileSize = 1024 * 1024;

// An ini file read whole, or why it could not be.
struct TIniFileText {
  std::optional<std::string> Text;  // the bytes; nothing when the file is missing or unreadable
  // Code page 932, for the user: why a file that is there cannot be read (held by another program
  // still after about a second of retries, no regular file, past kMaxIniFileSize, a read error);
  // "" when it was read or is missing (nothing under the name, or a path through a file).
  std::string Problem;
  // A file saved as UTF-16 (a Windows editor's "Unicode") is read as the profile functions read
  // it: Text is then its code page 932 form, "?" for what the code page lacks. A write keeps it
  // UTF-16, and only when that form gives its bytes back exactly (Utf16RoundTrips), so nothing of
  // it is lost that the write did not mean to change.
  TUtf16Order Utf16 = TUtf16Order::None;
  bool Utf16RoundTrips = false;
};

TIniFileText ReadIniFile(const std::string& fileName);

// The value of `key` in `section` of the file `fileName` (relative to the current directory when
// it does not begin with "/"), or `fallback` when the file cannot be read or has no such entry.
std::string ReadProfileString(const std::string& fileName, std::string_view section, std::string_view key,
                              const std::string& fallback);

// Section `section` of the file, read once; empty when the file cannot be read.
TProfileSection ReadProfileSection(const std::string& fileName, std::string_view section);

// Sets one entry and replaces the file in one step (a temporary file beside it, synced, then
// renamed over it), so a crash or a full disk leaves the old file or the new one, never a mix.
// Creates the file (not its folder) when missing. Throws IniWriteError when the file cannot be
// written, and when it is there but cannot be read (ReadIniFile): nothing is stored over it.
void WriteProfileString(const std::string& fileName, std::string_view section, std::string_view key,
                        std::string_view value);

// Sets several entries of one section with one read and one replacement of the file: either all
// of them are written or, when it throws IniWriteError, none.
void WriteProfileStrings(const std::string& fileName, std::string_view section,
                         const std::vector<TProfileEntry>& entries);

}  // namespace sorvik
