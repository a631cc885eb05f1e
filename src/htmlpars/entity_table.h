// The named character references a page may use, and the byte each numeric value decodes to.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace sorvik {

struct TEntity {
  std::string_view Entity;       // "&amp;"
  std::string_view Replacement;  // "&#38;"
};

// "&quot;", "&amp;", "&lt;", "&gt;" and the 96 ISO 8859-1 entities "&nbsp;" to "&yuml;".
extern const std::array<TEntity, 100> EntityTable;

// Indexed by a numeric reference's value: 0 to 31 and 160 decode to a blank, every other value
// to the byte of that value.
extern const std::array<unsigned char, 256> CharCodeMap;

// The code point of a whole reference ("&" and final byte included) found in EntityTable.
std::optional<int> LookupEntity(std::string_view reference);

}  // namespace sorvik
