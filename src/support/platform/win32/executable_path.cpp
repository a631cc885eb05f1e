// The running executable's path on Windows, from GetModuleFileName.
#include "support/desktop/executable_path.h"

#include "support/platform/win32/win32_text.h"

namespace sorvik {
namespace {

std::wstring ModulePath() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    // A path that did not fit is cut to the buffer's size, the only sign being the full buffer.
    if (n < buffer.size()) return buffer.substr(0, n);
    if (buffer.size() >= 32768) return {};
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace

std::string ExecutablePath() {
  const std::wstring path = ModulePath();
  return path.empty() ? std::string() : win32::NarrowPath(path);
}

// The folder is cut off in UTF-16, where a "\" is always a separator; in code page 932 the byte
// 0x5C is also the second half of characters such as "表".
std::string ExecutableFolder() {
  const std::wstring path = ModulePath();
  const std::size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::string() : win32::NarrowPath(path.substr(0, slash + 1));
}

}  // namespace sorvik
