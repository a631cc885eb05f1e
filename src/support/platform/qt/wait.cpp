// WaitSeconds: a nested event loop that blocks until the next event or the end moment.
#include "support/wait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <thread>

namespace sorvik {
namespace {

using Clock = std::chrono::steady_clock;

// Beyond this the end moment would no longer fit the clock's range; nobody waits a century.
constexpr double kLongestWait = 100.0 * 365 * 24 * 60 * 60;

// Re-armed each round, so one arming never needs more than an int of milliseconds.
constexpr std::chrono::milliseconds kLongestArming{std::chrono::hours(1)};

}  // namespace

void WaitSeconds(double seconds) {
  if (!(seconds > 0)) return;
  const auto end =
      Clock::now() + std::chrono::ceil<Clock::duration>(std::chrono::duration<double>(std::min(seconds, kLongestWait)));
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
