// File comparison in blocks: memory stays flat however large the files.
#include "support/file_compare.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "support/file_error.h"

namespace sorvik {
namespace {

constexpr std::size_t kBlockSize = 64 * 1024;

// Missing means the path leads nowhere: no entry, or a file where a folder of the path should be.
bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

class ReadOnlyFile {
 public:
  explicit ReadOnlyFile(const std::string& path) : path_(path), fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    if (fd_ < 0) throw EFileError(errno, TFileAction::Open, path_);
  }
  ~ReadOnlyFile() { close(fd_); }
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  // Fills `buffer` as far as the file allows; fewer bytes than its size only at the end of the file.
  std::size_t ReadBlock(std::vector<char>& buffer) {
    std::size_t used = 0;
    while (used < buffer.size()) {
      ssize_t n = read(fd_, buffer.data() + used, buffer.size() - used);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) Fail();
      if (n == 0) break;
      used += static_cast<std::size_t>(n);
    }
    return used;
  }

 private:
  [[noreturn]] void Fail() { throw EFileError(errno, TFileAction::Read, path_); }

  std::string path_;
  int fd_;
};

}  // namespace

bool FilesEqual(const std::string& first, const std::string& second) {
  if (!Exists(first) || !Exists(second)) return false;
  ReadOnlyFile a(first);
  ReadOnlyFile b(second);
  std::vector<char> blockA(kBlockSize), blockB(kBlockSize);
  for (;;) {
    std::size_t na = a.ReadBlock(blockA);
    std::size_t nb = b.ReadBlock(blockB);
    if (na != nb || std::memcmp(blockA.data(), blockB.data(), na) != 0) return false;
    if (na < kBlockSize) return true;
  }
}

}  // namespace sorvik
