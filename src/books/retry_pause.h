// RetryPauseSeconds: how often and after what pause a detail page that failed for a moment is asked for again.
#pragma once

namespace sorvik {

// How often a detail page whose failure may pass is asked for in one go before its book is
// written from its list line.
inline constexpr int kDetailPageTries = 2;

// The longest wait a site's Retry-After is granted: a run that holds for longer is better off
// giving the page up for now.
inline constexpr int kLongestRetryAfter = 60;

// The pause from a detail page's failed fetch to the next try of it: what the site asked for in its
// Retry-After (`retryAfter` seconds, -1 for none) up to kLongestRetryAfter, and never less than
// five request spacings (five seconds as shipped).
double RetryPauseSeconds(int retryAfter);

}  // namespace sorvik
