// TPageFetcher: DownloadFile, the one way a page is fetched, with its time-out and progress texts.
#pragma once

#include <memory>
#include <string>

#include "books/run_ports/page_failure.h"
#include "books/run_ports/page_source.h"
#include "books/run_ports/run_control.h"
#include "books/run_ports/run_host.h"
#include "books/run_ports/run_report.h"
#include "harvest/http/http_client.h"
#include "support/loop/message_loop.h"

namespace sorvik {

// The fetch machinery beside the window: the client, the time-out timer and the current file's
// name. Everything runs on the GUI thread; at most one fetch is in progress.
class TPageFetcher : public TPageSource {
 public:
  // `control` gives the stop request, `report` the status bar and `host` the time-out setting;
  // they outlive the fetcher. The client and the timer are this platform's unless a test brings
  // its own.
  TPageFetcher(const TRunControl& control, TRunReport& report, TRunHost& host,
               std::unique_ptr<THttpClient> client = NewHttpClient(), std::unique_ptr<TTimer> timer = NewTimer());
  TPageFetcher(const TPageFetcher&) = delete;
  TPageFetcher& operator=(const TPageFetcher&) = delete;

  // Fetches `url` into the file `fileName` (a full path, replaced). Returns the bytes stored,
  // more than 0 exactly when the file holds the whole body; 0 for every failure it handles (the
  // status bar then says why and no such file is left) and, touching nothing, after a stop
  // request. Throws EFileError when the file cannot be created or written; the written part
  // then stays.
  int DownloadFile(const std::string& url, const std::string& fileName) override;
  // No reason after a page, a refused call or the user's abort.
  TPageFailure LastFetchFailure() const override { return lastFailure_; }
  std::string LastFetchMovedTo() const override { return movedTo_; }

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

  const TRunControl& control_;
  TRunReport& report_;
  TRunHost& host_;
  TPageFailure lastFailure_;
  std::string movedTo_;
  bool timedOut_ = false;  // the abort of the fetch in progress was the time-out's
};

}  // namespace sorvik
