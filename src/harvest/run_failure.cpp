// The failure lines of a run, the ends a user must read, and how the window shows them.
#include "harvest/run_failure.h"

#include <vector>

#include "support/text/log_texts.h"

namespace sorvik {
namespace {

// The status bar takes the reason; the memo every line of it, as the log has them.
void ShowReason(TRunReport& report, const std::string& reason, const std::vector<std::string>& lines) {
  report.SetStatusText(reason);
  try {
    for (const std::string& line : lines) report.MemoAdd(line);
  } catch (...) {
    // The status bar still says it.
  }
}

void ShowReason(TRunReport& report, const std::string& reason) { ShowReason(report, reason, {reason}); }

}  // namespace

void LogRunFailure(TRunReport& report, const std::string& detail) {
  try {
    report.WriteLog(kLogRunFailed, true);
    if (!detail.empty()) report.WriteLog(detail, true);
  } catch (...) {
  }
}

void ShowRunFailureToUser(TRunReport& report, const std::string& reason) {
  ShowReason(report, reason);
  report.KeepWindowOpen();
}

void ReportRunFailure(TRunReport& report, const std::string& detail) {
  LogRunFailure(report, detail);
  ShowReason(report, detail, {kLogRunFailed.str(), detail});
  report.KeepWindowOpen();
}

void EndWithoutIssue(TRunForm form, const std::string& why) {
  form.Report.WriteLog(why, true);
  form.Report.WriteLog(kLogNoIssueKnown, true);
  ShowReason(form.Report, why, {why, kLogNoIssueKnown.str()});
  // An index that Skip cut off leaves the user nothing to put right: the window closes as asked.
  if (!form.Control.SkipRequested()) form.Report.KeepWindowOpen();
}

void EndForSilentSite(TRunForm form, const std::string& why) {
  const std::string text = kLogSiteSilent.str() + why;
  form.Report.WriteLog(text, true);
  ShowRunFailureToUser(form.Report, text);
}

}  // namespace sorvik
