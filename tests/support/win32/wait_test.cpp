// WaitSeconds on Windows: the whole time waited, the thread's messages handled meanwhile.
#include "support/wait.h"

#include <gmock/gmock.h>

#include <chrono>

#include "support/platform/windows_api.h"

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

TEST(WaitSeconds, QuitDuringTheWaitIsLeftForTheOuterLoop) {
  PostQuitMessage(7);
  const auto start = Clock::now();
  WaitSeconds(0.3);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(300)) << "the wait still runs to its end";
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 7u);
}

}  // namespace
}  // namespace sorvik
