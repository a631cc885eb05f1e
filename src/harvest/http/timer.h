// TTimer: the message-based timer of the GUI thread that the page fetcher arms as its time-out.
#pragma once

#include <functional>
#include <memory>

namespace sorvik {

// Fires OnTimer on the GUI thread, from within whatever wait serves that thread's messages
// (the main loop, a fetch, a pause), every Interval() milliseconds while it is active. Each
// platform has its own form (NewTimer).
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
