// The timed wait, written once over each platform's message loop.
#include "support/loop/message_loop.h"

#include <algorithm>
#include <thread>

#include "support/loop/wait_bounds.h"

namespace sorvik {

void WaitSeconds(double seconds) {
  if (!(seconds > 0)) return;
  const auto end = WaitEnd<TPumpClock>(seconds);
  ServeMessagesUntil([] { return false; }, end);
  // Only a thread that cannot wait for messages gets here before the end: it sleeps the rest.
  for (auto now = TPumpClock::now(); now < end; now = TPumpClock::now()) {
    std::this_thread::sleep_for(std::min(std::chrono::ceil<std::chrono::milliseconds>(end - now), kLongestArming));
  }
}

}  // namespace sorvik
