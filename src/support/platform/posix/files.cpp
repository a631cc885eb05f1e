// The path rules and the C streams of files on Linux: the path bytes as they are.
#include "support/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace sorvik {

bool IsAbsolutePath(std::string_view path) { return !path.empty() && path[0] == '/'; }

// "/" is below 0x40, so it is never the second byte of a double-byte character.
std::size_t FileNameStart(std::string_view path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? 0 : slash + 1;
}

std::FILE* OpenFile(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

std::FILE* OpenNewFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, "wb");
  if (!file) {
    const int error = errno;
    ::close(fd);
    errno = error;
  }
  return file;
}

}  // namespace sorvik
