// How each node derives its fields from the source text it was cut from.
//
// Conventions of this file:
//  1. Every byte that separates anything here (blank, double quote, "=", "&", "#", ";", LF) is
//     below 0x40, and the second byte of a code page 932 character never is, so a byte-wise scan
//     cannot cut a Japanese character in two.
//  2. Letter case is folded for a to z only, byte by byte, as the site's readers compare names
//     and keys in capitals; no other byte changes.
//  3. Each derived string is built once, in its own field: a text run is reduced and then
//     decoded in place, front to back (the output never overtakes the input). Nothing is
//     inserted into or erased from the middle of a string, so every rule stays linear.
#include "htmlpars/html_nodes.h"

#include <cstring>
#include <string>

#include "htmlpars/byte_scan.h"
#include "htmlpars/entity_table.h"
#include "support/number_text.h"

namespace sorvik {
namespace {

// Replaces a field's bytes. Fields are mostly empty when set, and appending to an emptied string
// takes a shorter path through the library than assign, which must allow for aliasing.
void Store(std::pmr::string& field, std::string_view s) {
  field.clear();
  field.append(s);
}

void AssignUpper(std::pmr::string& out, std::string_view s) {
  Store(out, s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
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
  Store(Raw, s);
  std::size_t eq = s.find('=');
  std::string_view key = s;
  if (eq != std::string_view::npos) {
    std::string_view value = s.substr(eq + 1);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    Store(Value, value);
    key = s.substr(0, eq);
  }
  AssignUpper(Key, key);
}

// Calls fn(attribute) for each non-empty attribute of the text after a tag's name: runs up to a
// blank outside double quotes; one blank after each run is dropped, so blank runs give nothing.
// The scan jumps from blank or quote to the next one; inside quotes straight to the closing quote.
template <typename Fn>
static void ForEachAttribute(std::string_view s, std::size_t from, Fn&& fn) {
  const char* p = s.data() + from;
  const char* const end = s.data() + s.size();
  while (p < end) {
    const char* start = p;
    for (;;) {
      p = FindEither(p, end, ' ', '"');
      if (p == end || *p == ' ') break;
      const void* close = std::memchr(p + 1, '"', static_cast<std::size_t>(end - p - 1));
      if (!close) {
        p = end;  // an unclosed quote takes the rest of the tag
        break;
      }
      p = static_cast<const char*>(close) + 1;
    }
    std::string_view attr(start, static_cast<std::size_t>(p - start));
    if (p < end) ++p;  // the one blank that ended the attribute
    if (!attr.empty()) fn(attr);
  }
}

void THTMLTag::SetRaw(std::string_view s) {
  Store(Raw, s);
  Params.clear();
  std::size_t nameEnd = s.find(' ');
  if (nameEnd == std::string_view::npos) nameEnd = s.size();
  AssignUpper(Name, s.substr(0, nameEnd));
  if (nameEnd == s.size()) return;

  // Params is allocated once at its final size (in the arena a grown vector's old storage is
  // never given back), so the attributes are found first: kept here when they are few, found
  // again when they are many.
  constexpr std::size_t kKept = 16;
  std::string_view kept[kKept];
  std::size_t count = 0;
  ForEachAttribute(s, nameEnd, [&](std::string_view attr) {
    if (count < kKept) kept[count] = attr;
    ++count;
  });
  Params.reserve(Params.size() + count);
  auto add = [&](std::string_view attr) { Params.emplace_back(Params.get_allocator().resource()).SetRaw(attr); };
  if (count <= kKept) {
    for (std::size_t i = 0; i < count; ++i) add(kept[i]);
  } else {
    ForEachAttribute(s, nameEnd, add);
  }
}

namespace {

// Decodes the references of [in, in + n) into out and returns the decoded length. The output
// never outruns the input (a reference gives one byte, everything else is copied as it is), so
// out may be in itself: the text is then decoded in place with overlapping moves.
std::size_t DecodeInto(const char* in, std::size_t n, char* out) {
  std::size_t w = 0;
  auto copy = [&](std::size_t from, std::size_t len) {
    std::memmove(out + w, in + from, len);
    w += len;
  };
  std::size_t i = 0;
  while (i < n) {
    if (in[i] != '&') {
      // Copy the whole stretch up to the next "&" at once.
      const void* amp = std::memchr(in + i, '&', n - i);
      std::size_t stop = amp ? static_cast<std::size_t>(static_cast<const char*>(amp) - in) : n;
      copy(i, stop - i);
      i = stop;
      continue;
    }
    // Collect the reference; a further "&" restarts it, leaving what came before unchanged.
    std::size_t start = i;
    std::size_t j = i + 1;
    while (j < n && in[j] != ';' && in[j] != ' ') {
      if (in[j] == '&') {
        copy(start, j - start);
        start = j;
      }
      ++j;
    }
    if (j >= n) {
      copy(start, n - start);
      break;
    }
    std::string_view ref(in + start, j - start + 1);
    if (ref.size() > 2 && ref[1] == '#') {
      int v = NumericValue(ref.substr(2, ref.size() - 3));
      if (v >= 0) {
        out[w++] = static_cast<char>(CharCodeMap[v]);
      } else {
        copy(start, ref.size());
      }
      i = j + 1;
    } else if (int code = LookupEntity(ref).value_or(-1); code >= 0) {
      // The table's replacement is a numeric reference that always decodes: take its byte.
      out[w++] = static_cast<char>(CharCodeMap[code]);
      i = j + 1;
    } else {
      // Unknown name: keep the "&" and read on from the byte after it.
      out[w++] = '&';
      i = start + 1;
    }
  }
  return w;
}

}  // namespace

void DecodeReferences(std::string_view text, std::pmr::string& out) {
  std::size_t base = out.size();
  out.resize(base + text.size());
  out.resize(base + DecodeInto(text.data(), text.size(), out.data() + base));
}

void THTMLText::SetRaw(std::string_view s) {
  Store(Raw, s);
  // Line feeds become blanks and blank runs shrink to one, in one pass written straight into Text.
  Text.resize(s.size());
  char* out = Text.data();
  bool lastBlank = false;
  bool hasAmp = false;
  for (char c : s) {
    if (c == '\n') c = ' ';
    if (c == ' ') {
      if (lastBlank) continue;
      lastBlank = true;
    } else {
      lastBlank = false;
      hasAmp |= c == '&';
    }
    *out++ = c;
  }
  std::size_t reduced = static_cast<std::size_t>(out - Text.data());
  if (hasAmp) reduced = DecodeInto(Text.data(), reduced, Text.data());
  Text.resize(reduced);
}

}  // namespace sorvik
