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
};

}  // namespace sorvik
