// A timed wait during which the window keeps handling its messages.
#pragma once

namespace sorvik {

// Returns no sooner than `seconds` after the call, measured on the monotonic clock, handling the
// thread's events (button presses, timers, network replies) while it waits. It sleeps in the
// event dispatcher until the next event or the end moment, so a wait costs no processor time.
// Zero, a negative value or NaN returns at once without handling anything. Without a
// QCoreApplication the thread simply sleeps.
void WaitSeconds(double seconds);

}  // namespace sorvik
