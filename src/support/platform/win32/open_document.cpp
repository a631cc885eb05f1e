// Opening documents on Windows through the shell's "open" verb.
#include "support/desktop/open_document.h"

#include "support/platform/win32/windows_api.h"
// shellapi.h needs windows.h before it.
#include <shellapi.h>

#include "support/platform/win32/win32_text.h"

namespace sorvik {

// ShellExecuteEx rather than ShellExecute: with SEE_MASK_FLAG_NO_UI a target that cannot be
// opened fails silently instead of showing the shell's error box; the Unicode form, as the
// target is code page 932 and the system's code page may be another.
void OpenDocument(const std::string& target) {
  if (target.empty()) return;
  const std::wstring file = win32::Widen(target);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_FLAG_NO_UI;
  info.lpVerb = L"open";
  info.lpFile = file.c_str();
  info.nShow = SW_SHOW;
  ShellExecuteExW(&info);
}

}  // namespace sorvik
