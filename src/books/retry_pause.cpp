// RetryPauseSeconds: the site's own wait, bounded, or a few spacings.
#include "books/retry_pause.h"

#include <algorithm>

#include "books/request_spacing.h"

namespace sorvik {

double RetryPauseSeconds(int retryAfter) {
  const double least = 5 * RequestSpacingSeconds();
  return std::max(least, static_cast<double>(std::min(retryAfter, kLongestRetryAfter)));
}

}  // namespace sorvik
