// Version block trailer: encoding, finding it at the end of a file, and looking up a path.
#include "support/version_block.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <stdexcept>
#include <system_error>

namespace sorvik {
namespace {

// Stores path/value strings behind a file's own content and gets them back. The encoder writes
// each path and value with a closing NUL, then the block's length and the magic, so a reader
// starts at the end of the file and works backwards. Reading and appending both rely on the same
// trailer check, and lookup walks the returned bytes without touching the file. Paths match
// regardless of ASCII case; other bytes must be identical.
char FoldAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool PathsMatch(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

// Loops because pread may deliver less than asked. Reaching the end of the file early counts as
// failure, while a size of 0 succeeds without reading, as for an empty block.
bool ReadAt(int fd, char* data, std::size_t size, off_t offset) {
  while (size > 0) {
    ssize_t n = pread(fd, data, size, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
    offset += n;
  }
  return true;
}

// The block's length when the file's last bytes form a trailer that fits inside the file.
std::optional<std::size_t> TrailerBlockSize(int fd, off_t fileSize) {
  if (fileSize < static_cast<off_t>(kVersionTrailerSize)) return std::nullopt;
  char trailer[kVersionTrailerSize];
  if (!ReadAt(fd, trailer, sizeof trailer, fileSize - static_cast<off_t>(kVersionTrailerSize))) return std::nullopt;
  if (std::string_view(trailer + 4, kVersionMagic.size()) != kVersionMagic) return std::nullopt;
  std::uint32_t length = 0;
  // The length is stored low byte first, so it is built from index 3 down: bytes 2C 01 00 00 give
  // 0x12C, or 300.
  for (int i = 3; i >= 0; --i) length = (length << 8) | static_cast<unsigned char>(trailer[i]);
  // Bounds the allocation in ReadVersionBlock and keeps the block's start from falling before the
  // file's first byte.
  if (length > kMaxVersionBlock || static_cast<off_t>(length) > fileSize - static_cast<off_t>(kVersionTrailerSize)) {
    return std::nullopt;
  }
  return length;
}

// Closes the descriptor on every return and throw; copying is deleted so that it is closed once.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

std::string EncodeVersionBlock(const std::vector<VersionEntry>& entries) {
  std::string block;
  for (const VersionEntry& e : entries) {
    // NUL separates the fields, so one inside a path or value would shift every pair after it.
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

// An empty block comes back as an empty string, distinct from nullopt for a file that cannot be
// read or has no valid trailer.
std::optional<std::string> ReadVersionBlock(const std::string& fileName) {
  FileDescriptor fd(open(fileName.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st;
  if (fd.get() < 0 || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  std::optional<std::size_t> length = TrailerBlockSize(fd.get(), st.st_size);
  if (!length) return std::nullopt;
  std::string block(*length, '\0');
  off_t start = st.st_size - static_cast<off_t>(kVersionTrailerSize + *length);
  if (!ReadAt(fd.get(), block.data(), block.size(), start)) return std::nullopt;
  return block;
}

// The first matching path wins. The result points into the caller's block and must not outlive it.
std::optional<std::string_view> FindVersionValue(std::string_view block, std::string_view path) {
  std::size_t pos = 0;
  while (pos < block.size()) {
    std::size_t pathEnd = block.find('\0', pos);
    if (pathEnd == std::string_view::npos) return std::nullopt;  // a path without its value
    std::size_t valueEnd = block.find('\0', pathEnd + 1);
    // A last value without its NUL runs to the end of the block; pos then passes the size and the
    // loop ends.
    if (valueEnd == std::string_view::npos) valueEnd = block.size();
    if (PathsMatch(block.substr(pos, pathEnd - pos), path)) return block.substr(pathEnd + 1, valueEnd - pathEnd - 1);
    pos = valueEnd + 1;
  }
  return std::nullopt;
}

void AppendVersionBlock(const std::string& fileName, const std::vector<VersionEntry>& entries) {
  std::string bytes = EncodeVersionBlock(entries);
  FileDescriptor fd(open(fileName.c_str(), O_RDWR | O_CLOEXEC));
  struct stat st;
  if (fd.get() < 0 || fstat(fd.get(), &st) != 0) throw std::system_error(errno, std::generic_category(), fileName);
  off_t end = st.st_size;
  if (std::optional<std::size_t> old = TrailerBlockSize(fd.get(), st.st_size)) {
    // The old block and trailer are cut off first, so repeated calls replace the block instead of
    // stacking a second one.
    end -= static_cast<off_t>(*old + kVersionTrailerSize);
    if (ftruncate(fd.get(), end) != 0) throw std::system_error(errno, std::generic_category(), fileName);
  }
  std::string_view rest = bytes;
  while (!rest.empty()) {
    ssize_t n = pwrite(fd.get(), rest.data(), rest.size(), end);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::system_error(errno ? errno : EIO, std::generic_category(), fileName);
    rest.remove_prefix(static_cast<std::size_t>(n));
    end += n;
  }
}

}  // namespace sorvik
