// The message loop on Linux: Qt's event dispatcher of the GUI thread, and QTimer.
#include "support/loop/message_loop.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>

#include "support/loop/wait_bounds.h"

namespace sorvik {
namespace {

class TQtTimer final : public TTimer {
 public:
  TQtTimer() {
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
      if (OnTimer) OnTimer();
    });
  }

  void SetInterval(int ms) override { timer_.setInterval(ms); }
  int Interval() const override { return timer_.interval(); }
  void Start() override { timer_.start(); }
  void Stop() override { timer_.stop(); }
  bool IsActive() const override { return timer_.isActive(); }

 private:
  QTimer timer_;
};

}  // namespace

bool ServeMessagesUntil(const std::function<bool()>& done, TPumpClock::time_point deadline) {
  if (done()) return true;
  if (!QCoreApplication::instance()) return false;
  // The timer only wakes the dispatcher at the deadline; it needs no slot. Rounding the rest up to
  // whole milliseconds means a wake-up is never early, and at most one round is spent on a
  // sub-millisecond remainder.
  QTimer wake;
  wake.setSingleShot(true);
  wake.setTimerType(Qt::PreciseTimer);
  for (auto now = TPumpClock::now(); now < deadline; now = TPumpClock::now()) {
    if (deadline != TPumpClock::time_point::max()) {
      wake.start(std::min(std::chrono::ceil<std::chrono::milliseconds>(deadline - now), kLongestArming));
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    if (done()) return true;
  }
  return false;
}

std::unique_ptr<TTimer> NewTimer() { return std::make_unique<TQtTimer>(); }

}  // namespace sorvik
