// RequestSpacingSeconds for the end-to-end tests' copy of the program: a twentieth of a second.
#include "books/request_spacing.h"

namespace sorvik {

// Linked ahead of the books library, so its one-second form is never pulled in: a harvest of the
// test site then takes a fraction of a second per book. The cases that must land inside the wait
// run the program as shipped.
double RequestSpacingSeconds() { return 0.05; }

}  // namespace sorvik
