// The ini rules of the Windows profile functions over an ini file's text: finding keys, setting keys.
#pragma once

#include <optional>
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

}  // namespace sorvik
