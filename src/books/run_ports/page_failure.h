// TPageFailure: why the last page fetch brought no page, as the run tells the user.
#pragma once

#include <string>

namespace sorvik {

struct TPageFailure {
  // Code page 932 words a user can act on; empty when the fetch brought a page, or was refused
  // or cut off because the user asked for that (nothing failed then).
  std::string Reason;
  // The site itself answered that there is no such page (404 or 410), which a later run would
  // hear again; any other failure may pass.
  bool NoSuchPage = false;
  // Nothing answered: the connection was refused, the host name not found, or the server stayed
  // silent past the time-out. A run that meets this page after page is talking to no site.
  bool NoAnswer = false;
  // The site may answer at the next try: a 5xx or 429, a time-out or a page too slow, a connection
  // refused, reset or cut, a proxy that did not answer. A 404, 410, a page past its size bound
  // would come the same way again.
  bool MayPass = false;
  // The seconds the site asked to be left alone for (its Retry-After); -1 when it said nothing.
  int RetryAfterSeconds = -1;
};

}  // namespace sorvik
