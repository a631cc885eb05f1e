// Counting the pages in a row that nothing answered.
#include "harvest/site_watch.h"

namespace sorvik {

int TSiteWatch::DownloadFile(const std::string& url, const std::string& fileName) {
  refused_ = silent_;
  if (silent_) return 0;
  const int bytes = window_.Pages.DownloadFile(url, fileName);
  if (bytes > 0) {
    inARow_ = 0;
    return bytes;
  }
  const TPageFailure failure = window_.Pages.LastFetchFailure();
  // The user's own Stop or Skip, a page the server refused: the site is there.
  if (!failure.NoAnswer) {
    inARow_ = 0;
    return bytes;
  }
  reason_ = failure.Reason;
  if (++inARow_ >= kPagesWithoutAnswer) silent_ = true;
  return bytes;
}

TPageFailure TSiteWatch::LastFetchFailure() const {
  // A fetch the watch refused is cut off as by Stop: no failure of its own to tell.
  return refused_ ? TPageFailure{} : window_.Pages.LastFetchFailure();
}

std::string TSiteWatch::LastFetchMovedTo() const { return refused_ ? std::string() : window_.Pages.LastFetchMovedTo(); }

}  // namespace sorvik
