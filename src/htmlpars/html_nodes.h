// The nodes of a tokenised page: tags with their attributes and runs of text, stored compactly, read as views.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

class THTMLNodeList;
class THTMLNode;
struct THTMLTag;

// An attribute of a tag. Key: the part before the first "=", a to z upper-cased (the whole
// attribute without "="). Value: the part after it, one pair of enclosing double quotes removed;
// never decoded. The views stay valid while the list that holds the tag does.
struct THTMLParam {
  std::string_view Raw;
  std::string_view Key;
  std::string_view Value;
};

// An input iterator over a list whose items are made as they are read, by index.
template <class List, class Item>
class TIndexIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = Item;
  using difference_type = std::ptrdiff_t;
  using pointer = void;
  using reference = Item;

  TIndexIterator(const List* list, std::size_t i) : list_(list), i_(i) {}
  Item operator*() const { return (*list_)[i_]; }
  TIndexIterator& operator++() {
    ++i_;
    return *this;
  }
  bool operator==(const TIndexIterator& o) const { return i_ == o.i_; }

 private:
  const List* list_;
  std::size_t i_;
};

// A tag's attributes in order of appearance; each is made as it is read.
class THTMLParams {
 public:
  using iterator = TIndexIterator<THTMLParams, THTMLParam>;

  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  THTMLParam operator[](std::size_t i) const;
  iterator begin() const { return {this, 0}; }
  iterator end() const { return {this, count_}; }

 private:
  friend std::optional<THTMLTag> AsTag(const THTMLNode& n);
  const THTMLNodeList* list_ = nullptr;
  std::size_t first_ = 0;
  std::size_t count_ = 0;
  const char* raw_ = nullptr;   // the tag's Raw
  const char* keys_ = nullptr;  // its upper-cased copy, or Raw itself when that has no a to z
};

// Raw is everything between "<" and ">". Name: the bytes before the first blank, a to z
// upper-cased; end tags keep their slash.
struct THTMLTag {
  std::string_view Name;
  std::string_view Raw;
  THTMLParams Params;
};

// Text: Raw with line feeds made blanks, blank runs reduced to one, references decoded.
struct THTMLText {
  std::string_view Text;
  std::string_view Raw;
};

// One node of a list, a tag or a text run: AsTag and AsText tell which.
class THTMLNode {
 public:
  THTMLNode(const THTMLNodeList& list, std::size_t index) : list_(&list), index_(index) {}

 private:
  friend std::optional<THTMLTag> AsTag(const THTMLNode& n);
  friend std::optional<THTMLText> AsText(const THTMLNode& n);
  const THTMLNodeList* list_;
  std::size_t index_;
};

std::optional<THTMLTag> AsTag(const THTMLNode& n);
std::optional<THTMLText> AsText(const THTMLNode& n);

// The nodes of a page in document order. A node costs a record of 12 bytes, an attribute one of
// 8, and the bytes of its fields; fields that would equal the source text (a text run without
// line feeds, blank runs or references; the name and keys of a tag without small letters up to
// the end of its last key) are that text itself. All fields share one byte buffer, reserved once
// for the whole page, so a page's thousands of small fields cost no heap call each and the buffer
// never moves mid-page. Views of the nodes stay valid until the list grows again.
class THTMLNodeList {
 public:
  THTMLNodeList() = default;
  THTMLNodeList(const THTMLNodeList&) = delete;
  THTMLNodeList& operator=(const THTMLNodeList&) = delete;

  using iterator = TIndexIterator<THTMLNodeList, THTMLNode>;

  std::size_t size() const { return nodes_.size(); }
  bool empty() const { return nodes_.empty(); }
  THTMLNode operator[](std::size_t i) const { return {*this, i}; }
  iterator begin() const { return {this, 0}; }
  iterator end() const { return {this, nodes_.size()}; }

  // Makes room for `nodes` more nodes whose source texts come to `rawBytes`, so that the pushes
  // that follow neither reallocate nor move anything. Throws std::bad_alloc when the list would
  // outgrow what its 32-bit offsets reach.
  void Reserve(std::size_t nodes, std::size_t rawBytes);
  // Append a node cut from `raw` (the inside of a tag; a text run) and derive its fields from it.
  void PushTag(std::string_view raw);
  void PushText(std::string_view raw);
  // Drops the nodes from `count` on (a parse that failed part way takes back what it added);
  // with none left, the memory goes back to the heap.
  void Truncate(std::size_t count);

  // What the list holds on the heap: records, attributes and the reserved byte buffer.
  std::size_t HeapBytes() const;

 private:
  friend class THTMLParams;
  friend std::optional<THTMLTag> AsTag(const THTMLNode& n);
  friend std::optional<THTMLText> AsText(const THTMLNode& n);

  // A node's source text starts at RawAt in bytes_; its derived bytes (a text's Text; a tag's
  // upper-cased name and keys) follow it directly, Derived of them, none when the field is the
  // source text itself. The node's bytes end where the next node's begin, so the size of Raw
  // needs no field of its own. Attributes [previous node's ParamsEnd, ParamsEnd) are the tag's.
  struct TNodeRecord {
    std::uint32_t RawAt;
    std::uint32_t Derived;  // kTextNode set for a text run
    std::uint32_t ParamsEnd;
  };
  // An attribute: its place in the tag's Raw.
  struct TParamRecord {
    std::uint32_t At;
    std::uint32_t Size;
  };
  static constexpr std::uint32_t kTextNode = 0x80000000u;

  std::string_view RawOf(std::size_t i) const;
  std::size_t ParamsBegin(std::size_t i) const { return i == 0 ? 0 : nodes_[i - 1].ParamsEnd; }
  // Room for `extra` more bytes; beyond what the offsets reach, std::bad_alloc.
  void EnsureRoom(std::size_t extra);
  void Grow(std::size_t capacity);

  std::vector<TNodeRecord> nodes_;
  // In blocks: a grown deque moves no element, so no outgrown copy is ever held beside it.
  std::deque<TParamRecord> params_;
  std::unique_ptr<char[]> bytes_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// Decodes the character references of a text whose blanks are already reduced; appends to `out`.
void DecodeReferences(std::string_view text, std::string& out);

}  // namespace sorvik
