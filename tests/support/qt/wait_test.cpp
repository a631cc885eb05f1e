// WaitSeconds: never shorter than asked, and the thread's events are handled while it waits.
#include <gmock/gmock.h>

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <thread>

#include "support/loop/message_loop.h"

namespace sorvik {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

TEST(WaitSeconds, ReturnsNoSoonerThanAsked) {
  for (double seconds : {0.25, 0.0015}) {
    const auto start = Clock::now();
    WaitSeconds(seconds);
    EXPECT_GE(Clock::now() - start, std::chrono::duration<double>(seconds)) << seconds;
  }
}

// What happened to events queued before a wait of 0.2 s: whether they ran inside it, and whether
// the wait still lasted its full time afterwards.
struct Observed {
  bool timerRan = false;
  bool queuedCallRan = false;
  bool timerRanBeforeTheEnd = false;
  Clock::duration waited{};
};

Observed WaitWithEventsQueued(const std::function<void()>& wait) {
  Observed seen;
  const auto start = Clock::now();
  QTimer::singleShot(50ms, Qt::PreciseTimer, qApp, [&] {
    seen.timerRan = true;
    seen.timerRanBeforeTheEnd = Clock::now() - start < 200ms;
  });
  QMetaObject::invokeMethod(
      qApp, [&] { seen.queuedCallRan = true; }, Qt::QueuedConnection);
  wait();
  seen.waited = Clock::now() - start;
  const Observed atTheEnd = seen;
  // Whatever the wait left undone runs now, so nothing refers to `seen` after it is gone.
  QCoreApplication::processEvents();
  return atTheEnd;
}

TEST(WaitSeconds, HandlesTimersAndQueuedCallsWhileWaiting) {
  Observed seen = WaitWithEventsQueued([] { WaitSeconds(0.2); });
  EXPECT_TRUE(seen.queuedCallRan);
  EXPECT_TRUE(seen.timerRan);
  EXPECT_TRUE(seen.timerRanBeforeTheEnd);
  EXPECT_GE(seen.waited, 200ms);
}

// The check above goes red for a wait that only sleeps: the events stay queued until it ends.
TEST(WaitSeconds, NegativeControlASleepingWaitFailsTheEventCheck) {
  Observed seen = WaitWithEventsQueued([] { std::this_thread::sleep_for(200ms); });
  EXPECT_FALSE(seen.queuedCallRan);
  EXPECT_FALSE(seen.timerRan);
}

TEST(WaitSeconds, NothingToWaitReturnsAtOnceWithoutHandlingEvents) {
  for (double seconds : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
    bool ran = false;
    QMetaObject::invokeMethod(
        qApp, [&] { ran = true; }, Qt::QueuedConnection);
    WaitSeconds(seconds);
    EXPECT_FALSE(ran) << seconds;
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran) << seconds;
  }
}

// Events that keep arriving (a timer every few milliseconds, as a download's data events do)
// neither end the wait early nor make it drift: each round re-arms for the time still left.
TEST(WaitSeconds, AStreamOfEventsDoesNotEndTheWaitEarly) {
  int ticks = 0;
  QTimer ticker;
  ticker.setInterval(3ms);
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
  ticker.start();
  const auto start = Clock::now();
  WaitSeconds(0.15);
  const auto waited = Clock::now() - start;
  ticker.stop();
  EXPECT_GE(waited, 150ms);
  EXPECT_GT(ticks, 5);
}

}  // namespace
}  // namespace sorvik
