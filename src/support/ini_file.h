// Ini files read and written the way the Windows profile functions do it, a key or a section at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sorvik {

// The rules, shared by reading and writing:
//  1. A line "[name]" (blanks around it allowed) opens a section; the name is what lies between
//     the "[" and the last "]".
//  2. An entry is a line "key=value"; blanks and tabs around the key and around the value are
//     not part of them. A value enclosed in one pair of equal quotes (' or ") loses that pair.
//  3. Section and key names match without regard to ASCII letter case (never folding the second
//     byte of a double-byte character). The first section of a name is the one used, and within
//     it the first entry of a key; lines starting with ";" are comments and never match.
//  4. Lines may end in CR LF or LF; a CR before the LF belongs to the line end, not the value.
//  5. A UTF-8 byte order mark at the very start is no part of the first line (and is kept).

// A failed write. what() is the code page 932 text "<file> に書き込めません".
class IniWriteError : public std::runtime_error {
 public:
  explicit IniWriteError(const std::string& fileName);
};

// The value of `key` in `section` of the ini text, or nothing when the section or key is missing.
std::optional<std::string> FindProfileValue(std::string_view text, std::string_view section, std::string_view key);

// One entry to set: a key and its new value.
struct TProfileEntry {
  std::string Key;
  std::string Value;
};

// The entries of one section, looked up by key (rule 3) without going through the text again.
class TProfileSection {
 public:
  // The value of `key`, or nothing when the section or the key is missing.
  std::optional<std::string> Value(std::string_view key) const;

 private:
  friend TProfileSection FindProfileSection(std::string_view text, std::string_view section);
  std::unordered_map<std::string, std::string> values_;  // by key with ASCII letters folded
};

// Every entry of `section` in the ini text, in one pass over it.
TProfileSection FindProfileSection(std::string_view text, std::string_view section);

// The ini text with `key` in `section` set to `value`. Every other byte stays as it was: an
// existing entry keeps its key spelling and the blanks up to its value; a missing key is added
// after the section's last non-blank line; a missing section is added at the end. New lines end
// the way the text's lines do (CR LF for a text without lines, as Windows writes them).
std::string SetProfileValue(std::string_view text, std::string_view section, std::string_view key,
                            std::string_view value);

// The same for several entries of one section in one pass: the text becomes what setting them
// one after another would make of it (missing keys are added in their order; a key given twice
// keeps its first place and its last value).
std::string SetProfileValues(std::string_view text, std::string_view section,
                             const std::vector<TProfileEntry>& entries);

// Real ini files are a few kilobytes; one past this is refused unread, and never rewritten.
inline constexpr std::uint64_t kMaxIniFileSize = 1024 * 1024;

// An ini file read whole, or why it could not be.
struct TIniFileText {
  std::optional<std::string> Text;  // the bytes; nothing when the file is missing or unreadable
  // Code page 932, for the user: why a file that is there cannot be read (held by another program
  // still after about a second of retries, no regular file, past kMaxIniFileSize, a read error);
  // "" when it was read or is missing (nothing under the name, or a path through a file).
  std::string Problem;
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
