// DownloadFile as the book and run code ask for it: the one way a page is fetched.
#pragma once

#include <string>

#include "books/run_ports/page_failure.h"

namespace sorvik {

// The page fetcher implements this; tests serve pages from memory.
class TPageSource {
 public:
  virtual ~TPageSource() = default;

  // Fetches URL into the file FileName (a full path); the byte count stored, more than 0 only
  // when the file holds the page, 0 on any failure it handles itself and, touching nothing, once
  // a stop has been requested. Throws when the file cannot be created.
  virtual int DownloadFile(const std::string& url, const std::string& fileName) = 0;
  // Why the last DownloadFile brought no page (see TPageFailure).
  virtual TPageFailure LastFetchFailure() const = 0;
  // After a page: the address it came from when a redirect led to another path than the one
  // asked for (a login or maintenance page in its place); empty when it came from its own.
  virtual std::string LastFetchMovedTo() const { return {}; }
};

}  // namespace sorvik
