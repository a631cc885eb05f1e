// The ini rules of the Windows profile functions over ini text: finding keys, setting keys.
#include "support/settings/ini_text.h"

#include <algorithm>
#include <vector>

#include "support/text/cp932.h"

namespace sorvik {
namespace {

// One line of the text: [begin, contentEnd) is the line without its CR LF or LF, end is where the
// next line starts.
struct Line {
  std::size_t begin;
  std::size_t contentEnd;
  std::size_t end;
};

enum class LineKind { kOther, kSection, kEntry };

// What one line is. Every byte that decides the kind ("[", "]", "=", ";", quotes) lies below 0x40
// except "[" and "]", and "]" can be the second byte of a double-byte character, so the section
// name's end is found by walking characters.
struct ParsedLine {
  LineKind kind = LineKind::kOther;
  std::string_view name;       // section name or key
  std::size_t valueBegin = 0;  // entries: where the value's bytes start (after "=" and blanks)
  std::string_view value;      // entries: the value without surrounding blanks
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view TrimBlanks(std::string_view s) {
  // A second byte of a double-byte character is 0x40 or above, so no blank is ever half of one.
  std::size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

char FoldAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Equal without regard to ASCII letter case; a double-byte character compares byte for byte, as
// its second byte may look like a letter.
bool NamesMatch(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (IsLeadByte(a[i]) && i + 1 < a.size()) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
      ++i;
    } else if (FoldAscii(a[i]) != FoldAscii(b[i])) {
      return false;
    }
  }
  return true;
}

// The name with its ASCII letters in capitals, so that two names match exactly when their folded
// forms are equal; the bytes of a double-byte character are kept as they are.
std::string FoldName(std::string_view name) {
  std::string folded(name);
  for (std::size_t i = 0; i < folded.size(); ++i) {
    if (IsLeadByte(folded[i]) && i + 1 < folded.size()) {
      ++i;
    } else {
      folded[i] = FoldAscii(folded[i]);
    }
  }
  return folded;
}

// Editors that save "UTF-8 with BOM" (Notepad among them) put these three bytes before the
// first line; they belong to no line, or the section on the first line would not be found.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::size_t ByteOrderMarkLength(std::string_view text) {
  return text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
}

std::vector<Line> SplitLines(std::string_view text) {
  std::vector<Line> lines;
  std::size_t pos = ByteOrderMarkLength(text);
  while (pos < text.size()) {
    std::size_t nl = text.find('\n', pos);
    std::size_t end = nl == std::string_view::npos ? text.size() : nl + 1;
    std::size_t contentEnd = nl == std::string_view::npos ? text.size() : nl;
    if (contentEnd > pos && text[contentEnd - 1] == '\r') --contentEnd;
    lines.push_back({pos, contentEnd, end});
    pos = end;
  }
  return lines;
}

ParsedLine ParseLine(std::string_view text, const Line& line) {
  ParsedLine parsed;
  std::string_view content = text.substr(line.begin, line.contentEnd - line.begin);
  std::string_view trimmed = TrimBlanks(content);
  if (trimmed.empty() || trimmed[0] == ';') return parsed;
  if (trimmed[0] == '[') {
    std::size_t close = std::string_view::npos;
    for (std::size_t i = 1; i < trimmed.size(); i += CharLengthAt(trimmed, i)) {
      if (trimmed[i] == ']') close = i;
    }
    if (close != std::string_view::npos) {
      parsed.kind = LineKind::kSection;
      parsed.name = trimmed.substr(1, close - 1);
      return parsed;
    }
  }
  std::size_t eq = content.find('=');
  if (eq == std::string_view::npos) return parsed;
  parsed.kind = LineKind::kEntry;
  parsed.name = TrimBlanks(content.substr(0, eq));
  std::size_t v = eq + 1;
  while (v < content.size() && IsBlank(content[v])) ++v;
  parsed.valueBegin = line.begin + v;
  parsed.value = TrimBlanks(content.substr(v));
  return parsed;
}

// Where a section and a key lie in the text; indexes into the line list.
struct Location {
  std::optional<std::size_t> section;  // the section's header line
  std::optional<std::size_t> entry;    // the key's first entry line in that section
  std::size_t lastContentLine = 0;     // the section's last non-blank line (its header at least)
  std::optional<ParsedLine> entryParsed;
};

Location Locate(std::string_view text, const std::vector<Line>& lines, std::string_view section, std::string_view key) {
  Location loc;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    ParsedLine p = ParseLine(text, lines[i]);
    if (p.kind == LineKind::kSection) {
      if (loc.section) break;  // the first section of the name is the only one consulted
      if (NamesMatch(p.name, section)) {
        loc.section = i;
        loc.lastContentLine = i;
      }
      continue;
    }
    if (!loc.section) continue;
    std::string_view content = text.substr(lines[i].begin, lines[i].contentEnd - lines[i].begin);
    if (!TrimBlanks(content).empty()) loc.lastContentLine = i;
    if (p.kind == LineKind::kEntry && !loc.entry && NamesMatch(p.name, key)) {
      loc.entry = i;
      loc.entryParsed = p;
    }
  }
  return loc;
}

std::string_view LineEndOf(std::string_view text) {
  std::size_t nl = text.find('\n');
  if (nl == std::string_view::npos) return "\r\n";
  return nl > 0 && text[nl - 1] == '\r' ? "\r\n" : "\n";
}

std::string StripQuotes(std::string_view value) {
  if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0]) {
    return std::string(value.substr(1, value.size() - 2));
  }
  return std::string(value);
}

}  // namespace

std::optional<std::string> FindProfileValue(std::string_view text, std::string_view section, std::string_view key) {
  std::vector<Line> lines = SplitLines(text);
  Location loc = Locate(text, lines, section, key);
  if (!loc.entryParsed) return std::nullopt;
  return StripQuotes(loc.entryParsed->value);
}

std::string SetProfileValue(std::string_view text, std::string_view section, std::string_view key,
                            std::string_view value) {
  return SetProfileValues(text, section, {{std::string(key), std::string(value)}});
}

std::string SetProfileValues(std::string_view text, std::string_view section,
                             const std::vector<TProfileEntry>& entries) {
  // Each key once, in its first place, with its last value.
  std::vector<TProfileEntry> wanted;
  std::unordered_map<std::string, std::size_t> index;
  for (const TProfileEntry& e : entries) {
    auto [it, added] = index.emplace(FoldName(e.Key), wanted.size());
    if (added) {
      wanted.push_back(e);
    } else {
      wanted[it->second].Value = e.Value;
    }
  }

  // Where the section lies and, for each wanted key, the value of its first entry there.
  const std::vector<Line> lines = SplitLines(text);
  std::optional<std::size_t> sectionLine;
  std::size_t lastContentLine = 0;
  struct Found {
    std::size_t valueBegin;
    std::size_t valueEnd;
  };
  std::vector<std::optional<Found>> found(wanted.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    ParsedLine p = ParseLine(text, lines[i]);
    if (p.kind == LineKind::kSection) {
      if (sectionLine) break;  // the first section of the name is the only one consulted
      if (NamesMatch(p.name, section)) sectionLine = lastContentLine = i;
      continue;
    }
    if (!sectionLine) continue;
    if (!TrimBlanks(text.substr(lines[i].begin, lines[i].contentEnd - lines[i].begin)).empty()) lastContentLine = i;
    if (p.kind != LineKind::kEntry) continue;
    auto it = index.find(FoldName(p.name));
    if (it != index.end() && !found[it->second]) found[it->second] = Found{p.valueBegin, lines[i].contentEnd};
  }

  const std::string_view eol = LineEndOf(text);
  std::string added;
  for (std::size_t k = 0; k < wanted.size(); ++k) {
    if (!found[k]) added.append(wanted[k].Key).append("=").append(wanted[k].Value).append(eol);
  }
  std::string out;
  out.reserve(text.size() + section.size() + added.size() + 64 * wanted.size());
  if (!sectionLine) {
    out.append(text);
    if (text.size() > ByteOrderMarkLength(text) && text.back() != '\n') out.append(eol);
    out.append("[").append(section).append("]").append(eol).append(added);
    return out;
  }

  // The replaced values in the order they stand, then the added entries after the section's last
  // non-blank line; every other byte is copied as it was.
  std::vector<std::pair<Found, std::string_view>> edits;
  for (std::size_t k = 0; k < wanted.size(); ++k) {
    if (found[k]) edits.emplace_back(*found[k], wanted[k].Value);
  }
  std::sort(edits.begin(), edits.end(),
            [](const auto& a, const auto& b) { return a.first.valueBegin < b.first.valueBegin; });
  const Line& after = lines[lastContentLine];
  std::size_t copied = 0;
  for (const auto& [where, value] : edits) {
    out.append(text.substr(copied, where.valueBegin - copied)).append(value);
    copied = where.valueEnd;
  }
  if (!added.empty()) {
    out.append(text.substr(copied, after.end - copied));
    copied = after.end;
    // The file's last line had no line end (a CR alone is none: it would join the new entry to it).
    if (after.end == 0 || text[after.end - 1] != '\n') out.append(eol);
    out.append(added);
  }
  out.append(text.substr(copied));
  return out;
}

std::optional<std::string> TProfileSection::Value(std::string_view key) const {
  auto it = values_.find(FoldName(key));
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

TProfileSection FindProfileSection(std::string_view text, std::string_view section) {
  TProfileSection result;
  bool inside = false;
  for (const Line& line : SplitLines(text)) {
    ParsedLine p = ParseLine(text, line);
    if (p.kind == LineKind::kSection) {
      if (inside) break;
      inside = NamesMatch(p.name, section);
    } else if (inside && p.kind == LineKind::kEntry) {
      result.values_.emplace(FoldName(p.name), StripQuotes(p.value));  // the first entry of a key wins
    }
  }
  return result;
}

}  // namespace sorvik
