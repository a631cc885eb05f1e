// RequestSpacingSeconds: one second between a run's requests to the site.
#include "books/request_spacing.h"

namespace sorvik {

// Nothing else belongs in this file: a test program that defines the function itself links
// without this object file.
double RequestSpacingSeconds() { return 1.0; }

}  // namespace sorvik
