// Version block trailer: encoding, finding it at the end of a file, and looking up a path.
#include "support/version/version_block.h"

#include <cerrno>
#include <cstdint>
#include <stdexcept>

#include "support/files/file_error.h"
#include "support/files/file_io.h"
#include "support/files/file_primitives.h"

namespace sorvik {
namespace {

char FoldAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool PathsMatch(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

// The block's length when the file's last bytes form a trailer that fits inside the file.
std::optional<std::size_t> TrailerBlockSize(const TFileHandle& file, std::uint64_t fileSize) {
  if (fileSize < kVersionTrailerSize) return std::nullopt;
  char trailer[kVersionTrailerSize];
  if (ReadAtExactly(file, trailer, sizeof trailer, fileSize - kVersionTrailerSize) != sizeof trailer) {
    return std::nullopt;
  }
  if (std::string_view(trailer + 4, kVersionMagic.size()) != kVersionMagic) return std::nullopt;
  std::uint32_t length = 0;
  for (int i = 3; i >= 0; --i) length = (length << 8) | static_cast<unsigned char>(trailer[i]);
  if (length > kMaxVersionBlock || length > fileSize - kVersionTrailerSize) return std::nullopt;
  return length;
}

}  // namespace

std::string EncodeVersionBlock(const std::vector<VersionEntry>& entries) {
  std::string block;
  for (const VersionEntry& e : entries) {
    if (e.path.find('\0') != std::string::npos || e.value.find('\0') != std::string::npos) {
      throw std::invalid_argument("a version entry cannot hold a NUL byte: " + e.path);
    }
    block.append(e.path).push_back('\0');
    block.append(e.value).push_back('\0');
  }
  const auto length = static_cast<std::uint32_t>(block.size());
  for (int i = 0; i < 4; ++i) block.push_back(static_cast<char>((length >> (8 * i)) & 0xFF));
  block.append(kVersionMagic);
  return block;
}

std::optional<std::string> ReadVersionBlock(const std::string& fileName) {
  try {
    const TFileHandle file(fileName, TOpenMode::Read);
    if (!file.IsRegular()) return std::nullopt;
    const std::uint64_t size = file.Size();
    std::optional<std::size_t> length = TrailerBlockSize(file, size);
    if (!length) return std::nullopt;
    std::string block(*length, '\0');
    if (ReadAtExactly(file, block.data(), block.size(), size - kVersionTrailerSize - *length) != block.size()) {
      return std::nullopt;
    }
    return block;
  } catch (const EFileError&) {
    return std::nullopt;
  }
}

std::optional<std::string_view> FindVersionValue(std::string_view block, std::string_view path) {
  std::size_t pos = 0;
  while (pos < block.size()) {
    std::size_t pathEnd = block.find('\0', pos);
    if (pathEnd == std::string_view::npos) return std::nullopt;  // a path without its value
    std::size_t valueEnd = block.find('\0', pathEnd + 1);
    if (valueEnd == std::string_view::npos) valueEnd = block.size();
    if (PathsMatch(block.substr(pos, pathEnd - pos), path)) return block.substr(pathEnd + 1, valueEnd - pathEnd - 1);
    pos = valueEnd + 1;
  }
  return std::nullopt;
}

void AppendVersionBlock(const std::string& fileName, const std::vector<VersionEntry>& entries) {
  const std::string bytes = EncodeVersionBlock(entries);
  // Only an existing file gets a block: opening to append would make a missing one.
  if (const TPathInfo info = ProbePath(fileName); info.Kind != TPathKind::Regular) {
    throw EFileError(info.Kind == TPathKind::Missing ? info.Error : EINVAL, TFileAction::Open, fileName);
  }
  TFileHandle file(fileName, TOpenMode::Append);
  const std::uint64_t size = file.Size();
  if (std::optional<std::size_t> old = TrailerBlockSize(file, size)) file.Truncate(size - *old - kVersionTrailerSize);
  WriteAll(file, bytes);
  file.Close();
}

}  // namespace sorvik
