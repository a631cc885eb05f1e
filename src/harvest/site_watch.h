// TSiteWatch: stands between a run and its window's fetcher, and ends the run once the site answers no more.
#pragma once

#include <string>

#include "books/run_ports/page_source.h"
#include "books/run_ports/run_control.h"
#include "books/run_ports/run_form.h"

namespace sorvik {

// A site that refuses every connection or stays silent costs one time-out per page: a run of
// forty pages would sit for forty time-outs and bring nothing. After kPagesWithoutAnswer fetches
// in a row that nothing answered, the watch refuses every further fetch and reports a stop
// request, so the run ends as after Stop: every book and category not finished stays due for the
// next run.
class TSiteWatch : public TPageSource, public TRunControl {
 public:
  static constexpr int kPagesWithoutAnswer = 3;

  explicit TSiteWatch(TRunForm window) : window_(window) {}

  // The run's roles with this watch in the page source's and the run control's place.
  TRunForm Form() { return TRunForm(*this, window_.Report, *this, window_.Host); }
  // The site answered no more; the reason of the last page that went unanswered.
  bool SiteSilent() const { return silent_; }
  const std::string& Reason() const { return reason_; }

  int DownloadFile(const std::string& url, const std::string& fileName) override;
  TPageFailure LastFetchFailure() const override;
  std::string LastFetchMovedTo() const override;

  bool StopRequested() const override { return silent_ || window_.Control.StopRequested(); }
  bool SkipRequested() const override { return window_.Control.SkipRequested(); }
  void ClearRunRequests() override { window_.Control.ClearRunRequests(); }
  bool CategoryChecked(int index) const override { return window_.Control.CategoryChecked(index); }
  void ProcessMessages() override { window_.Control.ProcessMessages(); }
  void Wait(double seconds) override { window_.Control.Wait(seconds); }

 private:
  TRunForm window_;
  int inARow_ = 0;
  bool silent_ = false;
  bool refused_ = false;  // the last fetch was refused by the watch itself
  std::string reason_;
};

}  // namespace sorvik
