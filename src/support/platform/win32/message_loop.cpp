// The message loop's timer on Windows: thread timers without a window, dispatched by the message pump.
#include "support/loop/message_loop.h"

#include <map>

#include "support/platform/win32/windows_api.h"

namespace sorvik {
namespace {

// Its WM_TIMER is dispatched by whichever loop serves the thread's messages: the main loop, a
// fetch's wait, the pause wait. SetTimer hands out the id, a table of this thread leads back to the
// object.
class TWin32Timer final : public TTimer {
 public:
  TWin32Timer() = default;
  ~TWin32Timer() override { Stop(); }

  void SetInterval(int ms) override { interval_ = ms; }
  int Interval() const override { return interval_; }
  void Start() override;
  void Stop() override;
  bool IsActive() const override { return id_ != 0; }

 private:
  static void CALLBACK TimerProc(HWND, UINT, UINT_PTR id, DWORD);

  int interval_ = 1000;
  UINT_PTR id_ = 0;
};

// Only the GUI thread arms timers, and each id is live in the table exactly while it is set.
std::map<UINT_PTR, TWin32Timer*>& LiveTimers() {
  static std::map<UINT_PTR, TWin32Timer*> timers;
  return timers;
}

void TWin32Timer::Start() {
  // A fresh timer rather than a reset one: the interval then counts from now.
  Stop();
  const UINT ms = interval_ > 0 ? static_cast<UINT>(interval_) : USER_TIMER_MINIMUM;
  id_ = SetTimer(nullptr, 0, ms, &TWin32Timer::TimerProc);
  if (id_ != 0) LiveTimers()[id_] = this;
}

void TWin32Timer::Stop() {
  if (id_ == 0) return;
  KillTimer(nullptr, id_);
  LiveTimers().erase(id_);
  id_ = 0;
}

void CALLBACK TWin32Timer::TimerProc(HWND, UINT, UINT_PTR id, DWORD) {
  auto it = LiveTimers().find(id);
  // A WM_TIMER already queued when its timer was killed finds no owner.
  if (it == LiveTimers().end()) return;
  TWin32Timer* timer = it->second;
  if (timer->OnTimer) timer->OnTimer();
}

}  // namespace

std::unique_ptr<TTimer> NewTimer() { return std::make_unique<TWin32Timer>(); }

}  // namespace sorvik
