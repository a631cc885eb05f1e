// ServeMessagesUntil: the nested message loop in which a fetch waits on Windows.
#pragma once

#include <functional>

namespace sorvik {

// Dispatches the thread's messages (timers, button presses, the closing of the window, the
// transfer's own notices) until `done()` holds, asleep in MsgWaitForMultipleObjectsEx whenever
// the queue is empty, so the wait costs no processor time. `done()` is tested before the first
// wait and after every batch of messages. A WM_QUIT taken from the queue ends the wait early: it
// is posted again for the loop that owns it, and the result is false.
bool ServeMessagesUntil(const std::function<bool()>& done);

}  // namespace sorvik
