// The system's reason for a failed call on Windows: its own message, in the user's language where it can.
#include <string.h>

#include "support/files/file_error.h"
#include "support/platform/win32/win32_text.h"
#include "support/files/reason_text.h"

namespace sorvik {
namespace {

// The system's message for `code` in `language`, in code page 932 exactly; nothing when the
// system has none in that language or the code page cannot hold it.
std::optional<std::string> SystemMessage(DWORD code, LANGID language) {
  wchar_t* text = nullptr;
  const DWORD n =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, language, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (n == 0 || text == nullptr) return std::nullopt;
  std::optional<std::string> narrow = win32::NarrowExactly(std::wstring_view(text, n));
  LocalFree(text);
  return narrow;
}

}  // namespace

std::string SystemReason(int error, std::uint32_t systemCode) {
  const char* runtime = strerror(error);
  const std::string fallback = runtime ? runtime : "error " + std::to_string(error);
  const DWORD code = systemCode != 0 ? systemCode : win32::ErrorOfErrno(error);
  if (code == 0) return fallback;
  return ChooseReason({SystemMessage(code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT)),
                       SystemMessage(code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US))},
                      fallback);
}

}  // namespace sorvik
