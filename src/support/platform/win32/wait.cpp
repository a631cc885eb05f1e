// WaitSeconds on Windows: the thread's message pump, served until the end moment.
#include "support/wait.h"

#include <algorithm>
#include <chrono>

#include "support/platform/win32/message_pump.h"
#include "support/platform/windows_api.h"
#include "support/wait_bounds.h"

namespace sorvik {

// Nothing ends the wait early: clicks, timers and close requests are all handled inside it, and
// should the thread be unable to wait for messages, the rest is slept.
void WaitSeconds(double seconds) {
  if (!(seconds > 0)) return;
  const auto end = WaitEnd<TPumpClock>(seconds);
  ServeMessagesUntil([] { return false; }, end);
  for (auto now = TPumpClock::now(); now < end; now = TPumpClock::now()) {
    Sleep(
        static_cast<DWORD>(std::min(std::chrono::ceil<std::chrono::milliseconds>(end - now), kLongestArming).count()));
  }
}

}  // namespace sorvik
