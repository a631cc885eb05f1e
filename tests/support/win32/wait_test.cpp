// WaitSeconds on Windows: the whole time waited, the thread's messages handled meanwhile.
#include <gmock/gmock.h>

#include <chrono>

#include "support/loop/message_loop.h"
#include "support/platform/win32/message_pump.h"
#include "support/platform/win32/windows_api.h"

namespace sorvik {
namespace {

using Clock = std::chrono::steady_clock;

int timerCalls = 0;
void CALLBACK CountTimer(HWND, UINT, UINT_PTR, DWORD) { ++timerCalls; }

TEST(WaitSeconds, HandlesTimerMessagesAndReturnsNoSoonerThanAsked) {
  timerCalls = 0;
  const UINT_PTR timer = SetTimer(nullptr, 0, 100, CountTimer);
  ASSERT_NE(timer, 0u);
  const auto start = Clock::now();
  WaitSeconds(1);
  const auto waited = Clock::now() - start;
  KillTimer(nullptr, timer);
  EXPECT_GE(waited, std::chrono::seconds(1));
  EXPECT_GE(timerCalls, 3) << "the timer fired during the wait";
}

TEST(WaitSeconds, ZeroOrLessReturnsWithoutHandlingAnything) {
  PostThreadMessageW(GetCurrentThreadId(), WM_APP, 0, 0);
  WaitSeconds(0);
  WaitSeconds(-1);
  MSG msg;
  EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_APP, WM_APP, PM_REMOVE)) << "the message is still queued";
}

// A quit from outside is a close request, and the wait goes on serving messages to its end: a
// window that stopped serving them then would freeze. The quit comes back for the outer loop.
TEST(WaitSeconds, QuitDuringTheWaitIsACloseRequestAndMessagesAreStillServed) {
  int closeRequests = 0;
  SetCloseRequestHandler([&] { ++closeRequests; });
  PostQuitMessage(7);
  timerCalls = 0;
  const UINT_PTR timer = SetTimer(nullptr, 0, 50, CountTimer);
  ASSERT_NE(timer, 0u);
  const auto start = Clock::now();
  WaitSeconds(0.5);
  const auto waited = Clock::now() - start;
  KillTimer(nullptr, timer);
  SetCloseRequestHandler(nullptr);

  EXPECT_GE(waited, std::chrono::milliseconds(500)) << "the wait still runs to its end";
  EXPECT_EQ(closeRequests, 1);
  EXPECT_GE(timerCalls, 3) << "the timer fired after the quit";
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 7u);
}

}  // namespace
}  // namespace sorvik
