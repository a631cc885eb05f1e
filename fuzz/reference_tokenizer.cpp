// The tokenizer's rules written out step by step with plain strings: clear rather than fast.
#include "reference_tokenizer.h"

#include "htmlpars/entity_table.h"
#include "support/text/number_text.h"

namespace sorvik::reference {
namespace {

std::string Upper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return s;
}

// The first '=' alone splits, so a="b=c" gives key A and value b=c. Without one, the whole text is
// the key and the value stays empty.
Param MakeParam(const std::string& s) {
  Param p;
  p.Raw = s;
  std::string key = s;
  std::size_t eq = s.find('=');
  if (eq != std::string::npos) {
    p.Value = s.substr(eq + 1);
    key = s.substr(0, eq);
    // A lone quote is both front and back; without the size test it would be stripped to an empty
    // value.
    if (p.Value.size() >= 2 && p.Value.front() == '"' && p.Value.back() == '"') {
      p.Value = p.Value.substr(1, p.Value.size() - 2);
    }
  }
  p.Key = Upper(key);
  return p;
}

Node MakeTag(const std::string& s) {
  Node n;
  n.IsTag = true;
  n.Raw = s;
  std::size_t blank = s.find(' ');
  std::size_t nameEnd = blank == std::string::npos ? s.size() : blank;
  n.Name = Upper(s.substr(0, nameEnd));
  // Starts on the blank itself, so the first pass collects nothing. That empty piece, like those
  // between repeated blanks, is dropped below.
  std::size_t pos = nameEnd;
  while (pos < s.size()) {
    std::string attr;
    bool quoted = false;
    while (pos < s.size()) {
      char c = s[pos];
      // Blanks inside quotes do not split, and an unclosed quote takes in the rest of the tag.
      if (c == ' ' && !quoted) break;
      if (c == '"') quoted = !quoted;
      attr += c;
      ++pos;
    }
    if (pos < s.size() && s[pos] == ' ') ++pos;
    if (!attr.empty()) n.Params.push_back(MakeParam(attr));
  }
  return n;
}

}  // namespace

std::string DecodeReferences(std::string t) {
  std::size_t i = 0;
  while (i < t.size()) {
    if (t[i] != '&') {
      ++i;
      continue;
    }
    std::size_t start = i;
    std::size_t j = i + 1;
    bool complete = false;
    for (; j < t.size(); ++j) {
      if (t[j] == '&') {
        // The latest '&' wins: in "&a&b;" the reference tried is "&b;".
        start = j;
      } else if (t[j] == ';' || t[j] == ' ') {
        complete = true;
        break;
      }
    }
    // With no ';' or blank left, no later '&' can be completed either.
    if (!complete) break;
    std::string ref = t.substr(start, j - start + 1);
    if (ref.size() > 2 && ref[1] == '#') {
      std::string body = ref.substr(2, ref.size() - 3);
      int v = body.empty() || body.size() > 3 ? -1 : ReadInt(body, -1);
      if (v >= 0 && v <= 255) {
        t.replace(start, ref.size(), 1, static_cast<char>(CharCodeMap[v]));
        // Steps past the new byte, so a decoded '&' starts no further reference.
        i = start + 1;
      } else {
        i = j + 1;
      }
    } else {
      bool found = false;
      for (const TEntity& e : EntityTable) {
        if (e.Entity == ref) {
          t.replace(start, ref.size(), std::string(e.Replacement));
          found = true;
          break;
        }
      }
      // A table replacement is scanned again from its first byte; an unknown name loses only its
      // '&' to the scan.
      i = found ? start : start + 1;
    }
  }
  return t;
}

namespace {

Node MakeText(const std::string& s) {
  Node n;
  n.Raw = s;
  std::string t = s;
  for (char& c : t) {
    // Done before blanks are reduced, so a line end beside a blank leaves one blank. References
    // are decoded last, so blanks they yield are not merged.
    if (c == '\n') c = ' ';
  }
  std::string reduced;
  for (char c : t) {
    if (c == ' ' && !reduced.empty() && reduced.back() == ' ') continue;
    reduced += c;
  }
  n.Text = DecodeReferences(reduced);
  return n;
}

}  // namespace

std::vector<std::string> SplitLines(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  std::vector<std::string> lines;
  std::string line;
  std::size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
    ++i;
  }
  // A closing line end adds no empty line: "a\n" is one line, "a\n\nb" is three.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::vector<Node> Tokenise(const std::vector<std::string>& lines) {
  std::vector<Node> items;
  std::string pendingText, pendingTag;
  bool inTag = false;
  auto addText = [&] {
    if (inTag || pendingText.empty()) return;
    items.push_back(MakeText(pendingText));
    pendingText.clear();
  };
  auto addTag = [&] {
    inTag = false;
    items.push_back(MakeTag(pendingTag));
    pendingTag.clear();
  };
  for (const std::string& line : lines) {
    for (char c : line) {
      if (c == '<') {
        addText();
        inTag = true;
      } else if (c == '>') {
        // A '>' outside a tag also adds a tag, an empty one, and leaves the pending text open:
        // "a>b" gives that tag, then the text "ab\n".
        addTag();
      } else if (inTag) {
        pendingTag += c;
      } else {
        pendingText += c;
      }
    }
    // Tags run on across lines with nothing inserted, and empty lines before a text run add
    // nothing to it.
    if (!inTag && !pendingText.empty()) pendingText += '\n';
  }
  if (inTag && !pendingTag.empty()) addTag();
  if (!inTag && !pendingText.empty()) addText();
  return items;
}

}  // namespace sorvik::reference
