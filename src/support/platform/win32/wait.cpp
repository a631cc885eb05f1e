// WaitSeconds on Windows: the thread sleeps in MsgWaitForMultipleObjects until a message or the end moment.
#include "support/wait.h"

#include "support/platform/windows_api.h"

#include <algorithm>
#include <chrono>

namespace sorvik {
namespace {

using Clock = std::chrono::steady_clock;

// Beyond this the end moment would no longer fit the clock's range; nobody waits a century.
constexpr double kLongestWait = 100.0 * 365 * 24 * 60 * 60;

// Re-armed each round, so one arming never comes near INFINITE's value.
constexpr std::chrono::milliseconds kLongestArming{std::chrono::hours(1)};

// Dispatches what is queued. Returns false once WM_QUIT has been taken from the queue.
bool DispatchPending(int& quitCode) {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      quitCode = static_cast<int>(msg.wParam);
      return false;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return true;
}

}  // namespace

// Each round dispatches everything queued and then sleeps until the next message arrives or the
// end moment comes (MWMO_INPUTAVAILABLE: input that arrived before the call wakes it too), so
// the wait handles clicks and timers without ever spinning. A WM_QUIT met on the way belongs to
// the outer message loop: from then on nothing is dispatched, the rest of the wait is slept, and
// the quit is posted again at the end so that loop still ends.
void WaitSeconds(double seconds) {
  if (!(seconds > 0)) return;
  const auto end =
      Clock::now() + std::chrono::ceil<Clock::duration>(std::chrono::duration<double>(std::min(seconds, kLongestWait)));
  int quitCode = 0;
  bool pumping = true;
  for (auto now = Clock::now(); now < end; now = Clock::now()) {
    const auto rest = std::min(std::chrono::ceil<std::chrono::milliseconds>(end - now), kLongestArming);
    const DWORD ms = static_cast<DWORD>(rest.count());
    if (!pumping) {
      Sleep(ms);
      continue;
    }
    if (MsgWaitForMultipleObjectsEx(0, nullptr, ms, QS_ALLINPUT, MWMO_INPUTAVAILABLE) == WAIT_OBJECT_0) {
      pumping = DispatchPending(quitCode);
    }
  }
  if (!pumping) PostQuitMessage(quitCode);
}

}  // namespace sorvik
