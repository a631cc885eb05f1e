// TQtTimer: the fetcher's time-out timer as a QTimer of the GUI thread.
#pragma once

#include <QTimer>

#include "harvest/http/timer.h"

namespace sorvik {

class TQtTimer final : public TTimer {
 public:
  TQtTimer();

  void SetInterval(int ms) override { timer_.setInterval(ms); }
  int Interval() const override { return timer_.interval(); }
  void Start() override { timer_.start(); }
  void Stop() override { timer_.stop(); }
  bool IsActive() const override { return timer_.isActive(); }

 private:
  QTimer timer_;
};

}  // namespace sorvik
