// How each node derives its fields from the source text it was cut from.
//
// Conventions of this file:
//  1. Every byte that separates anything here (blank, double quote, "=", "&", "#", ";", LF) is
//     below 0x40, and the second byte of a code page 932 character never is, so a byte-wise scan
//     cannot cut a Japanese character in two.
//  2. Letter case is folded for a to z only, byte by byte, as the site's readers compare names
//     and keys in capitals; no other byte changes.
//  3. Each derived string is built once by appending to a reserved buffer; nothing is inserted
//     into or erased from the middle of a string, so every rule stays linear in the text.
#include "htmlpars/html_nodes.h"

#include <string>

#include "htmlpars/entity_table.h"
#include "support/number_text.h"

namespace sorvik {
namespace {

void AppendUpper(std::pmr::string& out, std::string_view s) {
  std::size_t start = out.size();
  out.append(s);
  for (std::size_t i = start; i < out.size(); ++i) {
    char c = out[i];
    if (c >= 'a' && c <= 'z') out[i] = static_cast<char>(c - 'a' + 'A');
  }
}

// A numeric reference's body is valid when it has one to three bytes ("x" included) and reads
// as a number from 0 to 255 by the program's one number rule.
int NumericValue(std::string_view body) {
  if (body.empty() || body.size() > 3) return -1;
  int v = ReadInt(body, -1);
  return v >= 0 && v <= 255 ? v : -1;
}

}  // namespace

void THTMLParam::SetRaw(std::string_view s) {
  Value.clear();
  Raw.assign(s);
  Key.clear();
  std::size_t eq = s.find('=');
  std::string_view key = s;
  if (eq != std::string_view::npos) {
    std::string_view value = s.substr(eq + 1);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    Value.assign(value);
    key = s.substr(0, eq);
  }
  AppendUpper(Key, key);
}

void THTMLTag::SetRaw(std::string_view s) {
  Raw.assign(s);
  Params.clear();
  Name.clear();
  std::size_t nameEnd = s.find(' ');
  if (nameEnd == std::string_view::npos) nameEnd = s.size();
  AppendUpper(Name, s.substr(0, nameEnd));

  const std::size_t n = s.size();
  std::size_t pos = nameEnd;
  while (pos < n) {
    std::size_t start = pos;
    bool quoted = false;
    while (pos < n && (s[pos] != ' ' || quoted)) {
      if (s[pos] == '"') quoted = !quoted;
      ++pos;
    }
    std::string_view attr = s.substr(start, pos - start);
    if (pos < n) ++pos;  // the one blank that ended the attribute
    if (!attr.empty()) Params.emplace_back(Params.get_allocator().resource()).SetRaw(attr);
  }
}

void DecodeReferences(std::string_view t, std::pmr::string& out) {
  const std::size_t n = t.size();
  std::size_t i = 0;
  while (i < n) {
    if (t[i] != '&') {
      // Copy the whole stretch up to the next "&" at once.
      std::size_t amp = t.find('&', i);
      if (amp == std::string_view::npos) amp = n;
      out.append(t, i, amp - i);
      i = amp;
      continue;
    }
    // Collect the reference; a further "&" restarts it, leaving what came before unchanged.
    std::size_t start = i;
    std::size_t j = i + 1;
    while (j < n && t[j] != ';' && t[j] != ' ') {
      if (t[j] == '&') {
        out.append(t, start, j - start);
        start = j;
      }
      ++j;
    }
    if (j >= n) {
      out.append(t, start, n - start);
      return;
    }
    std::string_view ref = t.substr(start, j - start + 1);
    if (ref.size() > 2 && ref[1] == '#') {
      int v = NumericValue(ref.substr(2, ref.size() - 3));
      if (v >= 0) {
        out.push_back(static_cast<char>(CharCodeMap[v]));
      } else {
        out.append(ref);
      }
      i = j + 1;
    } else if (auto code = LookupEntity(ref)) {
      // The table's replacement is a numeric reference that always decodes: take its byte.
      out.push_back(static_cast<char>(CharCodeMap[*code]));
      i = j + 1;
    } else {
      // Unknown name: keep the "&" and read on from the byte after it.
      out.push_back('&');
      i = start + 1;
    }
  }
}

void THTMLText::SetRaw(std::string_view s) {
  Raw.assign(s);
  // Line feeds become blanks and blank runs shrink to one, in one pass into a reused buffer.
  thread_local std::string reduced;
  reduced.clear();
  reduced.reserve(s.size());
  bool lastBlank = false;
  for (char c : s) {
    if (c == '\n') c = ' ';
    if (c == ' ') {
      if (lastBlank) continue;
      lastBlank = true;
    } else {
      lastBlank = false;
    }
    reduced.push_back(c);
  }
  Text.clear();
  if (reduced.find('&') == std::string::npos) {
    Text.assign(reduced);
    return;
  }
  thread_local std::pmr::string decoded;
  decoded.clear();
  DecodeReferences(reduced, decoded);
  Text.assign(decoded);
}

}  // namespace sorvik
