// The version block that the build appends to an executable: its bytes, and finding them again.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

// Layout at the very end of the file:
//   [block][block length, 32-bit little-endian][the 8 bytes "SVKVERS1"]
// The block is a run of entries "path" NUL "value" NUL, the paths those of Windows version
// resources ("\VarFileInfo\Translation", "\StringFileInfo\041103A4\CompanyName"). The translation's
// value is four bytes: language id and code page, each 16-bit little-endian.
inline constexpr std::string_view kVersionMagic = "SVKVERS1";
inline constexpr std::size_t kVersionTrailerSize = 4 + kVersionMagic.size();
// Blocks are a few hundred bytes; a larger length means the tail is something else.
inline constexpr std::size_t kMaxVersionBlock = 1 << 20;

struct VersionEntry {
  std::string path;
  std::string value;
};

// Block and trailer as appended to a file. Throws std::invalid_argument for a path or value that
// holds a NUL, which the layout cannot carry.
std::string EncodeVersionBlock(const std::vector<VersionEntry>& entries);

// The block at the end of `fileName`, or nothing when the file cannot be read or its tail is no
// well-formed trailer.
std::optional<std::string> ReadVersionBlock(const std::string& fileName);

// The value stored under `path` (compared without regard to ASCII letter case; the first entry
// wins), or nothing when the block has no such entry.
std::optional<std::string_view> FindVersionValue(std::string_view block, std::string_view path);

// Appends the block to `fileName`, first cutting off a block appended before, so that running it
// twice leaves one block. Throws std::runtime_error when the file cannot be changed.
void AppendVersionBlock(const std::string& fileName, const std::vector<VersionEntry>& entries);

}  // namespace sorvik
