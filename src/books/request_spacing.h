// RequestSpacingSeconds: how long a run waits after each detail page fetch before the next request.
#pragma once

namespace sorvik {

// One second: the site is asked for no more than a page a second. Defined alone in its own source
// file, so that a test program can link a shorter spacing in its place; the program ships with this one.
double RequestSpacingSeconds();

}  // namespace sorvik
