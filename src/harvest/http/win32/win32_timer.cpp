// Thread timers without a window: SetTimer hands out the id, a table of this thread leads back to the object.
#include "harvest/http/win32/win32_timer.h"

#include <map>

namespace sorvik {
namespace {

// Only the GUI thread arms timers, and each id is live in the table exactly while it is set.
std::map<UINT_PTR, TWin32Timer*>& LiveTimers() {
  static std::map<UINT_PTR, TWin32Timer*> timers;
  return timers;
}

}  // namespace

TWin32Timer::~TWin32Timer() { Stop(); }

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

std::unique_ptr<TTimer> NewTimer() { return std::make_unique<TWin32Timer>(); }

}  // namespace sorvik
