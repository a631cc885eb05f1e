// WaitSeconds on Windows: the thread's message pump, served until the end moment.
#include "support/wait.h"

#include <windows.h>

#include <algorithm>
#include <chrono>

#include "support/message_pump.h"

namespace sorvik {
namespace {

// Beyond this the end moment would no longer fit the clock's range; nobody waits a century.
constexpr double kLongestWait = 100.0 * 365 * 24 * 60 * 60;

}  // namespace

// Nothing ends the wait early: clicks, timers and close requests are all handled inside it, and
// should the thread be unable to wait for messages, the rest is slept.
void WaitSeconds(double seconds) {
  if (!(seconds > 0)) return;
  const auto end = TPumpClock::now() + std::chrono::ceil<TPumpClock::duration>(
                                           std::chrono::duration<double>(std::min(seconds, kLongestWait)));
  ServeMessagesUntil([] { return false; }, end);
  for (auto now = TPumpClock::now(); now < end; now = TPumpClock::now()) {
    Sleep(static_cast<DWORD>(
        std::min(std::chrono::ceil<std::chrono::milliseconds>(end - now), std::chrono::milliseconds(3600000)).count()));
  }
}

}  // namespace sorvik
