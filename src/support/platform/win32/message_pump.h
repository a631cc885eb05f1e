// The GUI thread's one message pump on Windows: every wait that serves the queue goes through it.
#pragma once

#include <chrono>
#include <functional>

namespace sorvik {

using TPumpClock = std::chrono::steady_clock;

// Serves the thread's messages (timers, clicks, the window's close, the transfer's notices) until
// `done()` holds (true) or, with the queue empty, `deadline` has passed (false; also when the
// thread can no longer wait for messages). `done()` is tested before the first message and after
// every one; in between the thread sleeps until the next message or the deadline, so a wait costs
// no processor time. Waits nest: a handler served here may wait in turn.
//
// A WM_QUIT taken from the queue, here or in RunMessageLoop, came from outside (the program ends
// its own loop with EndMessageLoop): it is a close request, handed to the close-request handler
// as WM_CLOSE would be, and the quit is kept. It is posted again once the outermost loop is back:
// RunMessageLoop then ends, and without it the quit is posted again for whatever loop called the
// outermost wait.
bool ServeMessagesUntil(const std::function<bool()>& done,
                        TPumpClock::time_point deadline = TPumpClock::time_point::max());

// Who hears a close request made by a WM_QUIT: the main window while it exists, else nobody.
// While there is one, a WM_QUIT that one of the system's own loops takes (the system menu's, the
// move loop's) is the same close request, heard as that loop takes it; the loop gets a WM_NULL
// instead, and the quit is kept as above.
void SetCloseRequestHandler(std::function<void()> handler);

// The program's outermost loop: serves messages until EndMessageLoop or a WM_QUIT; returns the
// exit code of whichever came first.
int RunMessageLoop();
// Ends RunMessageLoop as soon as control is back in it, that is once every wait nested in the
// message being handled has unwound. Outside RunMessageLoop it posts a plain WM_QUIT.
void EndMessageLoop(int exitCode);

}  // namespace sorvik
