// The one Win32 message loop of the GUI thread, with the one rule for WM_QUIT.
#include "support/platform/win32/message_pump.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "support/loop/wait_bounds.h"
#include "support/platform/win32/windows_api.h"

namespace sorvik {
namespace {

// The GUI thread's pump state; only that thread ever touches it.
std::function<void()> closeRequestHandler;
std::optional<int> quitFromOutside;  // a WM_QUIT taken and not yet posted again
std::optional<int> loopEnd;          // EndMessageLoop's exit code
bool outerLoopRunning = false;
int nestedWaits = 0;
bool peekingHere = false;  // inside one of our own peeks, which take a WM_QUIT themselves
HHOOK quitWatch = nullptr;

void TakeQuit(int exitCode) {
  quitFromOutside = exitCode;
  if (!closeRequestHandler) return;
  // The handler is the window's own close, which reports its failures itself.
  try {
    closeRequestHandler();
  } catch (...) {
  }
}

// Sees every message any loop of the thread takes, ours or the system's (the system menu's, the
// move loop's, which either drop a WM_QUIT or end on it without a word to the program): one taken
// by another loop is the same close request, and that loop gets a WM_NULL in its place.
LRESULT CALLBACK WatchForQuit(int code, WPARAM removal, LPARAM message) {
  if (code == HC_ACTION && removal == PM_REMOVE && !peekingHere) {
    auto* msg = reinterpret_cast<MSG*>(message);
    if (msg->message == WM_QUIT) {
      const int exitCode = static_cast<int>(msg->wParam);
      msg->message = WM_NULL;
      TakeQuit(exitCode);
    }
  }
  return CallNextHookEx(nullptr, code, removal, message);
}

bool PeekHere(MSG& msg) {
  peekingHere = true;
  const bool got = PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE) != FALSE;
  peekingHere = false;
  return got;
}

DWORD ArmingFor(TPumpClock::time_point deadline, TPumpClock::time_point now) {
  if (deadline == TPumpClock::time_point::max()) return INFINITE;
  const auto rest = std::min(std::chrono::ceil<std::chrono::milliseconds>(deadline - now), kLongestArming);
  return static_cast<DWORD>(rest.count());
}

// The loop itself, for the outermost loop and every nested wait alike.
bool Serve(const std::function<bool()>& done, TPumpClock::time_point deadline) {
  if (done()) return true;
  for (;;) {
    MSG msg;
    while (PeekHere(msg)) {
      if (msg.message == WM_QUIT) {
        TakeQuit(static_cast<int>(msg.wParam));
      } else {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
      if (done()) return true;
    }
    const auto now = TPumpClock::now();
    if (now >= deadline) return false;
    // Input already seen by an earlier peek still wakes the thread (MWMO_INPUTAVAILABLE), so no
    // message that arrived between the last peek and this call is slept over.
    if (MsgWaitForMultipleObjectsEx(0, nullptr, ArmingFor(deadline, now), QS_ALLINPUT, MWMO_INPUTAVAILABLE) ==
        WAIT_FAILED) {
      return false;
    }
  }
}

// Counts the waits in progress; the last one to end hands a kept quit on when no outermost loop
// of ours is there to take it.
class TNestedWait {
 public:
  TNestedWait() { ++nestedWaits; }
  ~TNestedWait() {
    if (--nestedWaits == 0 && !outerLoopRunning && quitFromOutside) {
      PostQuitMessage(*std::exchange(quitFromOutside, std::nullopt));
    }
  }
  TNestedWait(const TNestedWait&) = delete;
  TNestedWait& operator=(const TNestedWait&) = delete;
};

}  // namespace

bool ServeMessagesUntil(const std::function<bool()>& done, TPumpClock::time_point deadline) {
  TNestedWait wait;
  return Serve(done, deadline);
}

void SetCloseRequestHandler(std::function<void()> handler) {
  closeRequestHandler = std::move(handler);
  if (closeRequestHandler && !quitWatch) {
    quitWatch = SetWindowsHookExW(WH_GETMESSAGE, WatchForQuit, nullptr, GetCurrentThreadId());
  } else if (!closeRequestHandler && quitWatch) {
    UnhookWindowsHookEx(std::exchange(quitWatch, nullptr));
  }
}

int RunMessageLoop() {
  outerLoopRunning = true;
  // Tested after every message handled here, that is once every wait nested in it has unwound.
  Serve([] { return quitFromOutside || loopEnd; }, TPumpClock::time_point::max());
  outerLoopRunning = false;
  const int exitCode = quitFromOutside ? *quitFromOutside : loopEnd.value_or(0);
  quitFromOutside.reset();
  loopEnd.reset();
  return exitCode;
}

void EndMessageLoop(int exitCode) {
  if (outerLoopRunning) {
    loopEnd = exitCode;
  } else {
    PostQuitMessage(exitCode);
  }
}

}  // namespace sorvik
