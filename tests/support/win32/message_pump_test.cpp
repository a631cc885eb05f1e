// The thread's message pump: waits nested in the outermost loop, and what a WM_QUIT from outside does there.
#include "support/platform/win32/message_pump.h"

#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <vector>

#include "support/platform/win32/windows_api.h"

namespace sorvik {
namespace {

constexpr UINT kStep = WM_APP + 1;

// Runs `action` from the queue, as a handler of a message the outermost loop serves.
void PostAction(std::function<void()> action) {
  static std::function<void()> pending;
  pending = std::move(action);
  SetTimer(nullptr, 0, 1, [](HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    std::function<void()> run = std::move(pending);
    if (run) run();
  });
}

// The outermost loop runs one handler that waits twice in a row, as a run waits for a fetch and
// then for a second; a quit from outside comes during the first wait.
struct TRun {
  std::vector<std::string> seen;
  int exitCode = -1;
};

TRun RunWithQuitInTheFirstWait(const std::function<void()>& closeRequest) {
  TRun run;
  bool closed = false;
  SetCloseRequestHandler([&] {
    run.seen.push_back("close request");
    closed = true;
    if (closeRequest) closeRequest();
  });
  PostAction([&] {
    PostQuitMessage(3);
    ServeMessagesUntil([&] { return closed; });
    run.seen.push_back("first wait over");
    // Still served after the quit: the second wait sees its own message, and no second request.
    PostThreadMessageW(GetCurrentThreadId(), kStep, 0, 0);
    MSG msg;
    ServeMessagesUntil([&] { return !PeekMessageW(&msg, nullptr, kStep, kStep, PM_NOREMOVE); });
    run.seen.push_back("second wait over");
  });
  run.exitCode = RunMessageLoop();
  SetCloseRequestHandler(nullptr);
  return run;
}

TEST(MessagePump, AQuitInANestedWaitIsOneCloseRequestAndEndsTheOuterLoopOnlyOnceItIsBack) {
  const TRun run = RunWithQuitInTheFirstWait(nullptr);
  EXPECT_THAT(run.seen, testing::ElementsAre("close request", "first wait over", "second wait over"));
  EXPECT_EQ(run.exitCode, 3);
  MSG msg;
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "taken by the outer loop";
}

// The window ends the loop itself once it has closed; inside the run that ending waits too.
TEST(MessagePump, TheProgramsOwnEndInsideAWaitTakesEffectOnceTheOuterLoopIsBack) {
  const TRun run = RunWithQuitInTheFirstWait([] { EndMessageLoop(0); });
  EXPECT_THAT(run.seen, testing::ElementsAre("close request", "first wait over", "second wait over"));
  EXPECT_EQ(run.exitCode, 3) << "the quit's own exit code";
}

TEST(MessagePump, AQuitOutsideAnyWaitIsACloseRequestAndEndsTheLoop) {
  int closeRequests = 0;
  SetCloseRequestHandler([&] { ++closeRequests; });
  PostQuitMessage(5);
  EXPECT_EQ(RunMessageLoop(), 5);
  SetCloseRequestHandler(nullptr);
  EXPECT_EQ(closeRequests, 1);
}

TEST(MessagePump, ADeadlineEndsAWaitOnlyOnceTheQueueIsServed) {
  for (int i = 0; i < 3; ++i) PostThreadMessageW(GetCurrentThreadId(), kStep, 0, 0);
  EXPECT_FALSE(ServeMessagesUntil([] { return false; }, TPumpClock::now()));
  MSG msg;
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) << "every queued message served";
  int served = 0;
  PostAction([&] { ++served; });
  EXPECT_TRUE(ServeMessagesUntil([&] { return served == 1; }));
}

}  // namespace
}  // namespace sorvik
