// A one-shot action from the GUI thread's message queue, for the tests of code that waits there.
#pragma once

#include <functional>
#include <memory>

#include "support/loop/message_loop.h"

namespace sorvik::test {

// Runs `action` once, `ms` milliseconds from now, from whatever wait serves the thread's messages
// then (a fetch's, a pause's, the test's own). Keep the result alive until then.
inline std::unique_ptr<TTimer> After(int ms, std::function<void()> action) {
  std::unique_ptr<TTimer> timer = NewTimer();
  timer->SetInterval(ms);
  timer->OnTimer = [t = timer.get(), action = std::move(action)] {
    t->Stop();
    action();
  };
  timer->Start();
  return timer;
}

}  // namespace sorvik::test
