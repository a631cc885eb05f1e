// File comparison in blocks: memory stays flat however large the files.
#include "support/files/file_compare.h"

#include <cstring>
#include <vector>

#include "support/files/file_io.h"
#include "support/files/file_primitives.h"

namespace sorvik {

// A folder fails here as a file that cannot be read: Linux opens it and fails the read, Windows
// fails the open; either way EFileError.
bool FilesEqual(const std::string& first, const std::string& second) {
  // Missing means the path leads nowhere: no entry, or a file where a folder of the path should be.
  if (ProbePath(first).Kind == TPathKind::Missing || ProbePath(second).Kind == TPathKind::Missing) return false;
  const TFileHandle a(first, TOpenMode::Read);
  const TFileHandle b(second, TOpenMode::Read);
  constexpr std::size_t kBlockSize = 64 * 1024;
  std::vector<char> blockA(kBlockSize), blockB(kBlockSize);
  for (std::uint64_t offset = 0;; offset += kBlockSize) {
    const std::size_t na = ReadAtExactly(a, blockA.data(), kBlockSize, offset);
    const std::size_t nb = ReadAtExactly(b, blockB.data(), kBlockSize, offset);
    if (na != nb || std::memcmp(blockA.data(), blockB.data(), na) != 0) return false;
    if (na < kBlockSize) return true;
  }
}

}  // namespace sorvik
