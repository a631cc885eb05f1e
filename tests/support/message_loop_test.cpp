// The one message loop as both platforms give it: serving until a condition or a deadline, timers, nesting.
#include "support/loop/message_loop.h"

#include <gmock/gmock.h>

#include <chrono>
#include <memory>

namespace sorvik {
namespace {

using namespace std::chrono_literals;

// A deadline far enough away that reaching it means the condition was never seen.
TPumpClock::time_point Far() { return TPumpClock::now() + 30s; }

std::unique_ptr<TTimer> Every(int ms, std::function<void()> action) {
  auto timer = NewTimer();
  timer->SetInterval(ms);
  timer->OnTimer = std::move(action);
  timer->Start();
  return timer;
}

TEST(MessageLoop, ServesUntilATimerMakesTheConditionHold) {
  int ticks = 0;
  auto timer = Every(5, [&] { ++ticks; });
  EXPECT_TRUE(ServeMessagesUntil([&] { return ticks >= 3; }, Far()));
  EXPECT_EQ(ticks, 3) << "the condition is tested after every message";
  EXPECT_TRUE(timer->IsActive());
}

TEST(MessageLoop, ReturnsFalseOnceTheDeadlineHasPassed) {
  const auto deadline = TPumpClock::now() + 30ms;
  EXPECT_FALSE(ServeMessagesUntil([] { return false; }, deadline));
  EXPECT_GE(TPumpClock::now(), deadline);
}

TEST(MessageLoop, AConditionThatHoldsReturnsAtOnce) {
  EXPECT_TRUE(ServeMessagesUntil([] { return true; }, TPumpClock::now() - 1s));
}

TEST(MessageLoop, AStoppedTimerFiresNoMore) {
  int ticks = 0;
  std::unique_ptr<TTimer> timer;
  timer = Every(5, [&] {
    ++ticks;
    timer->Stop();
  });
  EXPECT_TRUE(ServeMessagesUntil([&] { return ticks == 1; }, Far()));
  EXPECT_FALSE(timer->IsActive());
  EXPECT_FALSE(ServeMessagesUntil([&] { return ticks > 1; }, TPumpClock::now() + 40ms));
  EXPECT_EQ(ticks, 1);
  timer->Start();
  EXPECT_TRUE(ServeMessagesUntil([&] { return ticks == 2; }, Far())) << "started again, it fires again";
}

// A handler served by one wait may wait in turn (a fetch inside a click, a pause inside a
// fetch): the inner wait serves the messages the outer one would have, then hands back.
TEST(MessageLoop, WaitsNest) {
  bool innerDone = false;
  bool outerDone = false;
  std::unique_ptr<TTimer> inner;
  std::unique_ptr<TTimer> outer;
  outer = Every(5, [&] {
    outer->Stop();
    inner = Every(5, [&] {
      inner->Stop();
      innerDone = true;
    });
    outerDone = ServeMessagesUntil([&] { return innerDone; }, Far());
  });
  EXPECT_TRUE(ServeMessagesUntil([&] { return outerDone; }, Far()));
  EXPECT_TRUE(innerDone);
}

}  // namespace
}  // namespace sorvik
