// Files and folders on Linux: POSIX calls on the path bytes as they are.
#include "support/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace sorvik {

bool IsAbsolutePath(std::string_view path) { return !path.empty() && path[0] == '/'; }

// "/" is below 0x40, so it is never the second byte of a double-byte character.
std::size_t FileNameStart(std::string_view path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? 0 : slash + 1;
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void DeleteFileQuietly(const std::string& path) { unlink(path.c_str()); }

void CreateFolder(const std::string& path) { mkdir(path.c_str(), 0777); }

int CreateFolders(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  return ec ? ec.value() : 0;
}

std::FILE* OpenFile(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

// O_APPEND puts every write at the end of the file even when another program appends between
// two of ours; the file is open only for the length of one call.
void AppendToFile(const std::string& path, std::string_view bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), path);
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int error = n < 0 ? errno : EIO;
      close(fd);
      throw std::system_error(error, std::generic_category(), path);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  if (close(fd) != 0) throw std::system_error(errno, std::generic_category(), path);
}

bool ReplaceWithCopy(const std::string& source, const std::string& target) {
  std::error_code ec;
  const std::string partial = target + ".part";
  if (!std::filesystem::copy_file(source, partial, std::filesystem::copy_options::overwrite_existing, ec)) {
    std::filesystem::remove(partial, ec);
    return false;
  }
  std::filesystem::rename(partial, target, ec);
  if (!ec) return true;
  std::filesystem::remove(partial, ec);
  return false;
}

}  // namespace sorvik
