// The entity table of HTML 4.01's Latin-1 set plus the four markup entities.
#include "htmlpars/entity_table.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "support/text/number_text.h"

namespace sorvik {

// Pairs each named entity with its numeric reference and finds the character code for a name. The
// macro builds both texts as literals, so ("lt", 60) becomes "&lt;" and "&#60;". LookupEntity
// reads the code back out of the second text and searches a sorted copy packed into words, while
// CharCodeMap is a separate table indexed by byte value.
#define SORVIK_ENTITY(name, code) \
  TEntity { "&" name ";", "&#" #code ";" }

// Four markup entities and the 96 codes from 160 to 255 make the 100. The size must match the
// list: an unfilled entry would have an empty Replacement, and the substr from position 2 in
// LookupEntity would throw. The order here is free, as the search index is sorted on its own.
const std::array<TEntity, 100> EntityTable = {
    SORVIK_ENTITY("quot", 34),    SORVIK_ENTITY("amp", 38),     SORVIK_ENTITY("lt", 60),
    SORVIK_ENTITY("gt", 62),      SORVIK_ENTITY("nbsp", 160),   SORVIK_ENTITY("iexcl", 161),
    SORVIK_ENTITY("cent", 162),   SORVIK_ENTITY("pound", 163),  SORVIK_ENTITY("curren", 164),
    SORVIK_ENTITY("yen", 165),    SORVIK_ENTITY("brvbar", 166), SORVIK_ENTITY("sect", 167),
    SORVIK_ENTITY("uml", 168),    SORVIK_ENTITY("copy", 169),   SORVIK_ENTITY("ordf", 170),
    SORVIK_ENTITY("laquo", 171),  SORVIK_ENTITY("not", 172),    SORVIK_ENTITY("shy", 173),
    SORVIK_ENTITY("reg", 174),    SORVIK_ENTITY("macr", 175),   SORVIK_ENTITY("deg", 176),
    SORVIK_ENTITY("plusmn", 177), SORVIK_ENTITY("sup2", 178),   SORVIK_ENTITY("sup3", 179),
    SORVIK_ENTITY("acute", 180),  SORVIK_ENTITY("micro", 181),  SORVIK_ENTITY("para", 182),
    SORVIK_ENTITY("middot", 183), SORVIK_ENTITY("cedil", 184),  SORVIK_ENTITY("sup1", 185),
    SORVIK_ENTITY("ordm", 186),   SORVIK_ENTITY("raquo", 187),  SORVIK_ENTITY("frac14", 188),
    SORVIK_ENTITY("frac12", 189), SORVIK_ENTITY("frac34", 190), SORVIK_ENTITY("iquest", 191),
    SORVIK_ENTITY("Agrave", 192), SORVIK_ENTITY("Aacute", 193), SORVIK_ENTITY("Acirc", 194),
    SORVIK_ENTITY("Atilde", 195), SORVIK_ENTITY("Auml", 196),   SORVIK_ENTITY("Aring", 197),
    SORVIK_ENTITY("AElig", 198),  SORVIK_ENTITY("Ccedil", 199), SORVIK_ENTITY("Egrave", 200),
    SORVIK_ENTITY("Eacute", 201), SORVIK_ENTITY("Ecirc", 202),  SORVIK_ENTITY("Euml", 203),
    SORVIK_ENTITY("Igrave", 204), SORVIK_ENTITY("Iacute", 205), SORVIK_ENTITY("Icirc", 206),
    SORVIK_ENTITY("Iuml", 207),   SORVIK_ENTITY("ETH", 208),    SORVIK_ENTITY("Ntilde", 209),
    SORVIK_ENTITY("Ograve", 210), SORVIK_ENTITY("Oacute", 211), SORVIK_ENTITY("Ocirc", 212),
    SORVIK_ENTITY("Otilde", 213), SORVIK_ENTITY("Ouml", 214),   SORVIK_ENTITY("times", 215),
    SORVIK_ENTITY("Oslash", 216), SORVIK_ENTITY("Ugrave", 217), SORVIK_ENTITY("Uacute", 218),
    SORVIK_ENTITY("Ucirc", 219),  SORVIK_ENTITY("Uuml", 220),   SORVIK_ENTITY("Yacute", 221),
    SORVIK_ENTITY("THORN", 222),  SORVIK_ENTITY("szlig", 223),  SORVIK_ENTITY("agrave", 224),
    SORVIK_ENTITY("aacute", 225), SORVIK_ENTITY("acirc", 226),  SORVIK_ENTITY("atilde", 227),
    SORVIK_ENTITY("auml", 228),   SORVIK_ENTITY("aring", 229),  SORVIK_ENTITY("aelig", 230),
    SORVIK_ENTITY("ccedil", 231), SORVIK_ENTITY("egrave", 232), SORVIK_ENTITY("eacute", 233),
    SORVIK_ENTITY("ecirc", 234),  SORVIK_ENTITY("euml", 235),   SORVIK_ENTITY("igrave", 236),
    SORVIK_ENTITY("iacute", 237), SORVIK_ENTITY("icirc", 238),  SORVIK_ENTITY("iuml", 239),
    SORVIK_ENTITY("eth", 240),    SORVIK_ENTITY("ntilde", 241), SORVIK_ENTITY("ograve", 242),
    SORVIK_ENTITY("oacute", 243), SORVIK_ENTITY("ocirc", 244),  SORVIK_ENTITY("otilde", 245),
    SORVIK_ENTITY("ouml", 246),   SORVIK_ENTITY("divide", 247), SORVIK_ENTITY("oslash", 248),
    SORVIK_ENTITY("ugrave", 249), SORVIK_ENTITY("uacute", 250), SORVIK_ENTITY("ucirc", 251),
    SORVIK_ENTITY("uuml", 252),   SORVIK_ENTITY("yacute", 253), SORVIK_ENTITY("thorn", 254),
    SORVIK_ENTITY("yuml", 255),
};

#undef SORVIK_ENTITY

const std::array<unsigned char, 256> CharCodeMap = [] {
  std::array<unsigned char, 256> map{};
  // Bytes below 32 and byte 160 become a blank, one for one: 9 gives 32, while 65 stays 65. Runs
  // of blanks are not merged.
  for (int v = 0; v < 256; ++v) map[v] = static_cast<unsigned char>(v < 32 || v == 160 ? 0x20 : v);
  return map;
}();

namespace {

// An entity of up to eight bytes ("&" and ";" included) packed into one word, zero-padded: the
// table is searched by comparing words instead of hashing strings.
constexpr std::size_t kLongestEntity = 8;

// The text must be no longer than eight bytes, or the copy would run past the word. Unused bytes
// stay zero, so "&lt;" fills four and leaves four zero.
std::uint64_t Pack(std::string_view s) {
  std::uint64_t key = 0;
  std::memcpy(&key, s.data(), s.size());
  return key;
}

// Ordered by key alone, so a search probe can carry any code. The order follows the machine's byte
// order and need not be alphabetical; sort and search only have to agree on it.
struct PackedEntity {
  std::uint64_t key;
  int code;
  bool operator<(const PackedEntity& o) const { return key < o.key; }
};

}  // namespace

// The match is exact, with case and the closing ";" counting: "&Auml;" gives 196, "&auml;" gives
// 228. Numeric references such as "&#60;" are not found here.
std::optional<int> LookupEntity(std::string_view reference) {
  // Built once, on the first call, and shared by later ones.
  static const std::array<PackedEntity, EntityTable.size()> index = [] {
    std::array<PackedEntity, EntityTable.size()> packed{};
    for (std::size_t i = 0; i < EntityTable.size(); ++i) {
      const TEntity& e = EntityTable[i];
      // Drops the leading "&#" and the closing ";": "&#160;" has six characters, so three from
      // position 2 give "160".
      std::string_view digits = e.Replacement.substr(2, e.Replacement.size() - 3);
      // Names in the table must keep to kLongestEntity as well; "&Agrave;" fills all eight bytes.
      packed[i] = {Pack(e.Entity), ReadInt(digits, 0)};
    }
    std::sort(packed.begin(), packed.end());
    return packed;
  }();
  // Every entity ends in ";" and holds no zero byte, so equal words mean equal texts.
  if (reference.size() < 4 || reference.size() > kLongestEntity) return std::nullopt;
  // Packed only after the length check above, which keeps the copy within the word.
  const std::uint64_t key = Pack(reference);
  auto it = std::lower_bound(index.begin(), index.end(), PackedEntity{key, 0});
  // lower_bound stops at the first key not below the probe, which may be a larger neighbour or the
  // end, so both are ruled out.
  if (it == index.end() || it->key != key) return std::nullopt;
  return it->code;
}

}  // namespace sorvik
