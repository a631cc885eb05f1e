// The nodes of a tokenised page: tags with their attributes, and runs of text.
#pragma once

#include <memory_resource>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sorvik {

// Every node takes its storage from a memory resource: the parser hands in its arena, so a
// page's thousands of small strings cost a pointer bump each instead of a heap allocation.

class THTMLParam {
 public:
  explicit THTMLParam(std::pmr::memory_resource* mr = std::pmr::get_default_resource()) : Raw(mr), Key(mr), Value(mr) {}

  // Key: the part before the first "=", a to z upper-cased (the whole attribute without "=").
  // Value: the part after it, one pair of enclosing double quotes removed; never decoded.
  void SetRaw(std::string_view s);

  std::pmr::string Raw;
  std::pmr::string Key;
  std::pmr::string Value;
};

class THTMLTag {
 public:
  explicit THTMLTag(std::pmr::memory_resource* mr = std::pmr::get_default_resource()) : Name(mr), Raw(mr), Params(mr) {}

  // Raw is everything between "<" and ">". Name: the bytes before the first blank, a to z
  // upper-cased; end tags keep their slash. Attributes split at blanks outside double quotes.
  void SetRaw(std::string_view s);

  std::pmr::string Name;
  std::pmr::string Raw;
  std::pmr::vector<THTMLParam> Params;
};

class THTMLText {
 public:
  explicit THTMLText(std::pmr::memory_resource* mr = std::pmr::get_default_resource()) : Text(mr), Raw(mr) {}

  // Text: Raw with line feeds made blanks, blank runs reduced to one, references decoded.
  void SetRaw(std::string_view s);

  std::pmr::string Text;
  std::pmr::string Raw;
};

using THTMLNode = std::variant<THTMLTag, THTMLText>;

inline const THTMLTag* AsTag(const THTMLNode& n) { return std::get_if<THTMLTag>(&n); }
inline const THTMLText* AsText(const THTMLNode& n) { return std::get_if<THTMLText>(&n); }

// Decodes the character references of a text whose blanks are already reduced; appends to `out`.
void DecodeReferences(std::string_view text, std::pmr::string& out);

}  // namespace sorvik
