// File comparison on Windows in blocks: memory stays flat however large the files.
#include "support/file_compare.h"

#include <cstring>
#include <vector>

#include "support/platform/win32/wide.h"

namespace sorvik {
namespace {

constexpr DWORD kBlockSize = 64 * 1024;

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

class ReadOnlyFile {
 public:
  ReadOnlyFile(const std::wstring& path, const std::string& name)
      : name_(name),
        file_(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr)) {
    if (!file_.valid()) throw win32::LastError(name_);
  }

  // Fills `buffer` as far as the file allows; fewer bytes than its size only at the end of the file.
  DWORD ReadBlock(std::vector<char>& buffer) {
    DWORD used = 0;
    while (used < buffer.size()) {
      DWORD n = 0;
      if (!ReadFile(file_.get(), buffer.data() + used, static_cast<DWORD>(buffer.size()) - used, &n, nullptr)) {
        throw win32::LastError(name_);
      }
      if (n == 0) break;
      used += n;
    }
    return used;
  }

 private:
  std::string name_;
  win32::Handle file_;
};

}  // namespace

bool FilesEqual(const std::string& first, const std::string& second) {
  const std::wstring a = win32::Widen(first), b = win32::Widen(second);
  if (!Exists(a) || !Exists(b)) return false;
  // A folder opens without FILE_FLAG_BACKUP_SEMANTICS only to fail, which raises, as on Linux.
  ReadOnlyFile fa(a, first);
  ReadOnlyFile fb(b, second);
  std::vector<char> blockA(kBlockSize), blockB(kBlockSize);
  for (;;) {
    DWORD na = fa.ReadBlock(blockA);
    DWORD nb = fb.ReadBlock(blockB);
    if (na != nb || std::memcmp(blockA.data(), blockB.data(), na) != 0) return false;
    if (na < kBlockSize) return true;
  }
}

}  // namespace sorvik
