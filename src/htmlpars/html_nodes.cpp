// How each node derives its fields from the source text it was cut from, and where they are kept.
//
// Conventions of this file:
//  1. Every byte that separates anything here (blank, double quote, "=", "&", "#", ";", LF) is
//     below 0x40, and the second byte of a code page 932 character never is, so a byte-wise scan
//     cannot cut a Japanese character in two.
//  2. Letter case is folded for a to z only, byte by byte, as the site's readers compare names
//     and keys in capitals; no other byte changes.
//  3. A node's bytes are written once, at the end of the list's buffer: its source text, then
//     what is derived from it. A text run is reduced and decoded front to back into the bytes
//     after its source (the output never outruns the input); a tag's name and keys are one
//     upper-cased copy of the tag up to its last key, so a key sits in the copy where it sits
//     in the source. A derived field equal to its source is not written at all.
//  4. An attribute is kept as its place in the tag; its key and value are cut from it when read.
#include "htmlpars/html_nodes.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "htmlpars/byte_scan.h"
#include "htmlpars/entity_table.h"
#include "support/text/number_text.h"

namespace sorvik {
namespace {

constexpr std::size_t kMaxBytes = std::numeric_limits<std::uint32_t>::max();

bool IsSmall(char c) { return c >= 'a' && c <= 'z'; }
char Upper(char c) { return IsSmall(c) ? static_cast<char>(c - 'a' + 'A') : c; }

// A numeric reference's body is valid when it has one to three bytes ("x" included) and reads
// as a number from 0 to 255 by the program's one number rule.
int NumericValue(std::string_view body) {
  if (body.empty() || body.size() > 3) return -1;
  int v = ReadInt(body, -1);
  return v >= 0 && v <= 255 ? v : -1;
}

// The bytes of an attribute before its first "=", or all of them.
std::size_t KeySize(std::string_view attr) {
  const void* eq = std::memchr(attr.data(), '=', attr.size());
  return eq ? static_cast<std::size_t>(static_cast<const char*>(eq) - attr.data()) : attr.size();
}

// Calls fn(attribute) for each non-empty attribute of the text after a tag's name: runs up to a
// blank outside double quotes; one blank after each run is dropped, so blank runs give nothing.
// The scan jumps from blank or quote to the next one; inside quotes straight to the closing quote.
template <typename Fn>
void ForEachAttribute(std::string_view s, std::size_t from, Fn&& fn) {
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

// Line feeds become blanks and blank runs shrink to one, written from `in` to `out` in one pass,
// references decoded after; returns the size written. `changed` tells whether it differs from in.
std::size_t ReduceInto(std::string_view in, char* out, bool& changed) {
  char* w = out;
  bool lastBlank = false;
  bool hasAmp = false;
  changed = false;
  for (char c : in) {
    if (c == '\n') {
      c = ' ';
      changed = true;
    }
    if (c == ' ') {
      if (lastBlank) {
        changed = true;
        continue;
      }
      lastBlank = true;
    } else {
      lastBlank = false;
      hasAmp |= c == '&';
    }
    *w++ = c;
  }
  std::size_t reduced = static_cast<std::size_t>(w - out);
  if (!hasAmp) return reduced;
  // Every reference that decodes gives one byte for three or more, so a decoded text is shorter.
  std::size_t decoded = DecodeInto(out, reduced, out);
  changed |= decoded < reduced;
  return decoded;
}

}  // namespace

void DecodeReferences(std::string_view text, std::string& out) {
  std::size_t base = out.size();
  out.resize(base + text.size());
  out.resize(base + DecodeInto(text.data(), text.size(), out.data() + base));
}

// -- the list

void THTMLNodeList::Grow(std::size_t capacity) {
  auto fresh = std::make_unique_for_overwrite<char[]>(capacity);
  if (size_) std::memcpy(fresh.get(), bytes_.get(), size_);
  bytes_ = std::move(fresh);
  capacity_ = capacity;
}

void THTMLNodeList::EnsureRoom(std::size_t extra) {
  if (extra > kMaxBytes - size_) throw std::bad_alloc();
  if (capacity_ - size_ >= extra) return;
  Grow(std::max(size_ + extra, std::min(kMaxBytes, capacity_ + capacity_ / 2)));
}

void THTMLNodeList::Reserve(std::size_t nodes, std::size_t rawBytes) {
  if (nodes > kMaxBytes - nodes_.size()) throw std::bad_alloc();
  // Derived bytes never outnumber their source's: a reduced text is no longer than its run, the
  // upper-cased copy of a tag no longer than the tag.
  if (rawBytes > (kMaxBytes - size_) / 2) throw std::bad_alloc();
  nodes_.reserve(nodes_.size() + nodes);
  if (capacity_ - size_ < 2 * rawBytes) Grow(size_ + 2 * rawBytes);
}

void THTMLNodeList::PushTag(std::string_view raw) {
  EnsureRoom(2 * raw.size());
  const std::size_t at = size_;
  const std::size_t paramsBefore = params_.size();
  const char* r = bytes_.get() + at;
  if (!raw.empty()) std::memcpy(bytes_.get() + at, raw.data(), raw.size());
  const std::string_view s(r, raw.size());
  std::size_t nameEnd = s.find(' ');
  if (nameEnd == std::string_view::npos) nameEnd = s.size();
  std::size_t keysEnd = nameEnd;
  try {
    ForEachAttribute(s, nameEnd, [&](std::string_view attr) {
      const auto offset = static_cast<std::size_t>(attr.data() - r);
      params_.push_back({static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(attr.size())});
      keysEnd = offset + KeySize(attr);
    });
    std::uint32_t derived = 0;
    if (std::any_of(r, r + keysEnd, IsSmall)) {
      std::transform(r, r + keysEnd, bytes_.get() + at + s.size(), Upper);
      derived = static_cast<std::uint32_t>(keysEnd);
    }
    nodes_.push_back({static_cast<std::uint32_t>(at), derived, static_cast<std::uint32_t>(params_.size())});
    size_ = at + s.size() + derived;
  } catch (...) {
    params_.resize(paramsBefore);
    throw;
  }
}

void THTMLNodeList::PushText(std::string_view raw) {
  EnsureRoom(2 * raw.size());
  const std::size_t at = size_;
  char* r = bytes_.get() + at;
  if (!raw.empty()) std::memcpy(r, raw.data(), raw.size());
  bool changed = false;
  const std::size_t text = ReduceInto({r, raw.size()}, r + raw.size(), changed);
  const std::uint32_t derived = changed ? static_cast<std::uint32_t>(text) : 0;
  nodes_.push_back({static_cast<std::uint32_t>(at), derived | kTextNode, static_cast<std::uint32_t>(params_.size())});
  size_ = at + raw.size() + derived;
}

void THTMLNodeList::Truncate(std::size_t count) {
  if (count == 0) {
    std::vector<TNodeRecord>().swap(nodes_);
    std::deque<TParamRecord>().swap(params_);
    bytes_.reset();
    size_ = capacity_ = 0;
    return;
  }
  if (count >= nodes_.size()) return;
  size_ = nodes_[count].RawAt;
  params_.resize(ParamsBegin(count));
  nodes_.resize(count);
}

std::size_t THTMLNodeList::HeapBytes() const {
  return nodes_.capacity() * sizeof(TNodeRecord) + params_.size() * sizeof(TParamRecord) + capacity_;
}

std::string_view THTMLNodeList::RawOf(std::size_t i) const {
  const TNodeRecord& n = nodes_[i];
  const std::size_t end = i + 1 < nodes_.size() ? nodes_[i + 1].RawAt : size_;
  return {bytes_.get() + n.RawAt, end - n.RawAt - (n.Derived & ~kTextNode)};
}

// -- the views

std::optional<THTMLTag> AsTag(const THTMLNode& node) {
  const THTMLNodeList& list = *node.list_;
  const auto& n = list.nodes_[node.index_];
  if (n.Derived & THTMLNodeList::kTextNode) return std::nullopt;
  THTMLTag tag;
  tag.Raw = list.RawOf(node.index_);
  const char* keys = n.Derived ? tag.Raw.data() + tag.Raw.size() : tag.Raw.data();
  tag.Name = {keys, std::min(tag.Raw.find(' '), tag.Raw.size())};
  THTMLParams& params = tag.Params;
  params.list_ = &list;
  params.first_ = list.ParamsBegin(node.index_);
  params.count_ = n.ParamsEnd - params.first_;
  params.raw_ = tag.Raw.data();
  params.keys_ = keys;
  return tag;
}

std::optional<THTMLText> AsText(const THTMLNode& node) {
  const THTMLNodeList& list = *node.list_;
  const auto& n = list.nodes_[node.index_];
  if (!(n.Derived & THTMLNodeList::kTextNode)) return std::nullopt;
  THTMLText text;
  text.Raw = list.RawOf(node.index_);
  const std::uint32_t derived = n.Derived & ~THTMLNodeList::kTextNode;
  text.Text = derived ? std::string_view(text.Raw.data() + text.Raw.size(), derived) : text.Raw;
  return text;
}

THTMLParam THTMLParams::operator[](std::size_t i) const {
  const auto& p = list_->params_[first_ + i];
  THTMLParam param;
  param.Raw = {raw_ + p.At, p.Size};
  const std::size_t keySize = KeySize(param.Raw);
  param.Key = {keys_ + p.At, keySize};
  if (keySize < param.Raw.size()) {
    std::string_view value = param.Raw.substr(keySize + 1);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    param.Value = value;
  }
  return param;
}

}  // namespace sorvik
