// TWin32Timer: the fetcher's time-out timer as a thread timer (SetTimer) of the GUI thread.
#pragma once

#include "support/platform/windows_api.h"

#include "harvest/http/timer.h"

namespace sorvik {

// Its WM_TIMER is dispatched by whichever loop serves the thread's messages: the main loop, a
// fetch's wait, the pause wait.
class TWin32Timer final : public TTimer {
 public:
  TWin32Timer() = default;
  ~TWin32Timer() override;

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

}  // namespace sorvik
