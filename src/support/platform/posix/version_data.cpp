// Version information on Linux: the version block appended to the executable.
#include "support/version/version_data.h"

#include "support/version/version_block.h"

namespace sorvik {

std::optional<TVersionData> ReadVersionData(const std::string& fileName) {
  std::optional<std::string> block = ReadVersionBlock(fileName);
  if (!block) return std::nullopt;
  // The block is moved in unparsed; the two lookups below search these bytes on each call.
  return TVersionData{std::move(*block)};
}

std::optional<TTranslation> FindTranslation(const TVersionData& data) {
  std::optional<std::string_view> value = FindVersionValue(data.bytes, "\\VarFileInfo\\Translation");
  // Two 16-bit words need four bytes; a shorter value counts as absent, and bytes past the fourth
  // are ignored.
  if (!value || value->size() < 4) return std::nullopt;
  auto word = [&](std::size_t at) {
    // Low byte first: 11 04 B0 04 gives 0x0411 and 0x04B0. Without the unsigned casts, a byte such
    // as B0 could sign-extend and spoil the high half.
    return static_cast<std::uint16_t>(static_cast<unsigned char>((*value)[at]) |
                                      static_cast<unsigned char>((*value)[at + 1]) << 8);
  };
  return TTranslation{word(0), word(2)};
}

std::optional<std::string> FindVersionText(const TVersionData& data, std::string_view path) {
  std::optional<std::string_view> value = FindVersionValue(data.bytes, path);
  if (!value) return std::nullopt;
  // The caller gets its own copy, which does not depend on the lifetime of data.
  return std::string(*value);
}

}  // namespace sorvik
