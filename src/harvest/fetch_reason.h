// The words the log gives for a page fetch that failed: written once, for both platforms' clients.
#pragma once

#include <string>

#include "books/run_ports/page_failure.h"
#include "harvest/http/http_client.h"

namespace sorvik {

// A GET that ended without a page (not by the user's Abort: see TimedOut).
TPageFailure FailureOfFetch(const EHttpException& e);
// The fetcher's own time-out ended the transfer after `seconds` of silence.
TPageFailure TimedOut(int seconds);
// The server answered with an empty body.
TPageFailure EmptyPage();

// A Retry-After field's seconds: its delta-seconds form only, read up to a day; -1 for an empty
// field, a date (what our clock and theirs make of it is not worth trusting) or anything else.
int RetryAfterSeconds(const std::string& field);

}  // namespace sorvik
