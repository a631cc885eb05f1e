// Whole writes, exact reads and whole reads over the handle's single calls.
#include "support/files/file_io.h"

namespace sorvik {

// `written` is set before the first call and again after each one, so it is right whenever Write
// throws. Write never gives 0, so the loop ends; empty `bytes` makes no call.
void WriteAll(TFileHandle& file, std::string_view bytes, std::size_t* written) {
  std::size_t done = 0;
  if (written) *written = 0;
  while (done < bytes.size()) {
    done += file.Write(bytes.substr(done));
    if (written) *written = done;
  }
}

void WriteAllAt(TFileHandle& file, std::string_view bytes, std::uint64_t offset) {
  std::size_t done = 0;
  while (done < bytes.size()) done += file.WriteAt(bytes.substr(done), offset + done);
}

std::size_t ReadAtExactly(const TFileHandle& file, char* buffer, std::size_t n, std::uint64_t offset) {
  std::size_t got = 0;
  while (got < n) {
    const std::size_t r = file.ReadAt(buffer + got, n - got, offset + got);
    // Only 0 means the end of the file; a short count just leads to another read.
    if (r == 0) break;
    got += r;
  }
  return got;
}

std::string ReadAll(const TFileHandle& file) {
  std::string bytes;
  char block[64 * 1024];
  for (;;) {
    // The bytes gathered so far are also the next offset.
    const std::size_t n = file.ReadAt(block, sizeof block, bytes.size());
    if (n == 0) return bytes;
    bytes.append(block, n);
  }
}

}  // namespace sorvik
