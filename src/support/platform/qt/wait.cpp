// WaitSeconds: a nested event loop that blocks until the next event or the end moment.
#include "support/wait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <thread>

#include "support/wait_bounds.h"

namespace sorvik {
namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

void WaitSeconds(double seconds) {
  if (!(seconds > 0)) return;
  const auto end = WaitEnd<Clock>(seconds);
  if (!QCoreApplication::instance()) {
    std::this_thread::sleep_until(end);
    return;
  }
  // The timer only wakes the dispatcher at the end moment; it needs no slot. Rounding the rest
  // up to whole milliseconds means a wake-up is never early, and at most one round is spent on a
  // sub-millisecond remainder.
  QTimer wake;
  wake.setSingleShot(true);
  wake.setTimerType(Qt::PreciseTimer);
  for (auto now = Clock::now(); now < end; now = Clock::now()) {
    auto rest = std::chrono::ceil<std::chrono::milliseconds>(end - now);
    wake.start(std::min(rest, kLongestArming));
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
}

}  // namespace sorvik
