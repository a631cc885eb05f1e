// The GUI thread's message pump on Windows, the Win32 form of the one loop: its outermost loop and close requests.
#pragma once

#include <functional>

#include "support/loop/message_loop.h"

namespace sorvik {

// ServeMessagesUntil (support/loop/message_loop.h) is this pump's one loop. A WM_QUIT taken from
// the queue, there or in RunMessageLoop, came from outside (the program ends its own loop with
// EndMessageLoop): it is a close request, handed to the close-request handler as WM_CLOSE would be,
// and the quit is kept. It is posted again once the outermost loop is back: RunMessageLoop then
// ends, and without it the quit is posted again for whatever loop called the outermost wait.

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
