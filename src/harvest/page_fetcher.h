// TPageFetcher: DownloadFile, the one way a page is fetched, with its time-out and progress texts.
#pragma once

#include <memory>
#include <string>

#include "books/page_failure.h"
#include "books/run_form.h"
#include "harvest/http/http_client.h"
#include "harvest/http/timer.h"

namespace sorvik {

// The window's fetch machinery: the client, the time-out timer and the current file's name.
// Everything runs on the GUI thread; at most one fetch is in progress.
class TPageFetcher {
 public:
  // `form` gives the stop request, the status bar and the host settings; it outlives the fetcher.
  // The client and the timer are this platform's unless a test brings its own.
  explicit TPageFetcher(TRunForm& form, std::unique_ptr<THttpClient> client = NewHttpClient(),
                        std::unique_ptr<TTimer> timer = NewTimer());
  TPageFetcher(const TPageFetcher&) = delete;
  TPageFetcher& operator=(const TPageFetcher&) = delete;

  // Fetches `url` into the file `fileName` (a full path, replaced). Returns the bytes stored,
  // more than 0 exactly when the file holds the whole body; 0 for every failure it handles (the
  // status bar then says why and no such file is left) and, touching nothing, after a stop
  // request. Throws EFileError when the file cannot be created or written; the written part
  // then stays.
  int DownloadFile(const std::string& url, const std::string& fileName);
  // Why the last DownloadFile brought no page; no reason after a page, a refused call or the
  // user's abort.
  const TPageFailure& LastFailure() const { return lastFailure_; }

  // Timer1's handler: the transfer has been silent for the whole time-out.
  void Timer1Timer();
  // HttpCli1's data event: shows progress and starts the time-out anew.
  void HttpCli1DocData();

  // Stop, Skip and the closing of the window: the fetch in progress, if any, ends as aborted.
  void Abort();
  // Proxy host and port as the host settings give them; an empty host means a direct connection.
  void SetProxy(const std::string& host, const std::string& port);
  void DisableTimer();

  const std::unique_ptr<THttpClient> HttpCli1;
  const std::unique_ptr<TTimer> Timer1;
  std::string FCurrentFile;  // the file-name part of the last target file

 private:
  void EnableTimer();

  TRunForm& form_;
  TPageFailure lastFailure_;
  bool timedOut_ = false;  // the abort of the fetch in progress was the time-out's
};

}  // namespace sorvik
