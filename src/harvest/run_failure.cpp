// The failure lines of a run, the ends a user must read, and how the window shows them.
#include "harvest/run_failure.h"

#include "support/log_texts.h"

namespace sorvik {
namespace {

void ShowReason(TRunReport& report, const std::string& reason) {
  report.SetStatusText(reason);
  try {
    report.MemoAdd(reason);
  } catch (...) {
    // The status bar still says it.
  }
}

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

void EndWithoutIssue(TRunForm form, const std::string& why) {
  form.Report.WriteLog(why, true);
  form.Report.WriteLog(kLogNoIssueKnown, true);
  // An index that Skip cut off leaves the user nothing to put right: the window closes as asked.
  if (form.Control.SkipRequested()) {
    ShowReason(form.Report, why);
  } else {
    ShowRunFailureToUser(form.Report, why);
  }
}

void EndForSilentSite(TRunForm form, const std::string& why) {
  const std::string text = kLogSiteSilent.str() + why;
  form.Report.WriteLog(text, true);
  ShowRunFailureToUser(form.Report, text);
}

}  // namespace sorvik
