// The fetch's nested message loop: every pending message dispatched, then asleep until the next one.
#include "harvest/http/win32/message_wait.h"

#include "support/platform/windows_api.h"

namespace sorvik {

bool ServeMessagesUntil(const std::function<bool()>& done) {
  while (!done()) {
    // Input already seen by an earlier peek still counts (MWMO_INPUTAVAILABLE), so no message
    // that arrived between the last peek and this call is slept over.
    const DWORD woke = MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (woke == WAIT_FAILED) return false;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(msg.wParam));
        return false;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
      if (done()) return true;
    }
  }
  return true;
}

}  // namespace sorvik
