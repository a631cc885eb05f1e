// The GUI thread's one message loop: serving its messages, the timed wait, and the timer they fire.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace sorvik {

// The clock of every deadline the loop keeps: monotonic, so a change of the wall clock moves none.
using TPumpClock = std::chrono::steady_clock;

// Serves the thread's messages (timers, clicks, the window's close, the transfer's notices) until
// `done()` holds (true) or, with nothing left to handle, `deadline` has passed (false; also at once
// when the thread cannot wait for messages, as without a QCoreApplication on Linux). `done()` is
// tested before the first message and after each one (on Linux after each round Qt hands over); in
// between the thread sleeps until the next message or the deadline, so a wait costs no processor
// time. Waits nest: a handler served here may wait in turn. Each platform has its own form: the
// Win32 message pump (support/platform/win32/message_pump.h, which also holds the outermost loop),
// Qt's event dispatcher on Linux.
bool ServeMessagesUntil(const std::function<bool()>& done,
                        TPumpClock::time_point deadline = TPumpClock::time_point::max());

// Returns no sooner than `seconds` after the call, measured on TPumpClock, serving the thread's
// messages while it waits; should the thread be unable to wait for messages, the rest is slept.
// Nothing ends the wait early: clicks, timers and close requests are all handled inside it. Zero,
// a negative value or NaN returns at once without handling anything.
void WaitSeconds(double seconds);

// Fires OnTimer on the GUI thread, from within whatever wait serves that thread's messages
// (the main loop, a fetch, a pause), every Interval() milliseconds while it is active. The page
// fetcher arms one as its time-out.
class TTimer {
 public:
  TTimer() = default;
  virtual ~TTimer() = default;
  TTimer(const TTimer&) = delete;
  TTimer& operator=(const TTimer&) = delete;

  // Milliseconds, 1 to INT_MAX; takes effect at the next Start().
  virtual void SetInterval(int ms) = 0;
  virtual int Interval() const = 0;
  // Starts the interval anew, also when the timer is already running.
  virtual void Start() = 0;
  virtual void Stop() = 0;
  virtual bool IsActive() const = 0;

  // May stop or start the timer itself.
  std::function<void()> OnTimer;
};

// The timer of this platform: a QTimer on Linux, SetTimer on Windows.
std::unique_ptr<TTimer> NewTimer();

}  // namespace sorvik
