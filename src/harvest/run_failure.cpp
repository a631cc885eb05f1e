// The failure lines of a run, and the two ends a user must read.
#include "harvest/run_failure.h"

#include "support/log_texts.h"

namespace sorvik {
namespace {

// The memo refusing a line (full) does not hide the reason: the status bar and the log still say it.
void Tell(TRunForm form, const std::string& text) {
  form.Report.SetStatusText(text);
  try {
    form.Report.MemoAdd(text);
  } catch (...) {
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

void EndWithoutIssue(TRunForm form, const std::string& why) {
  form.Report.WriteLog(why, true);
  form.Report.WriteLog(kLogNoIssueKnown, true);
  Tell(form, why);
}

void EndForSilentSite(TRunForm form, const std::string& why) {
  const std::string text = kLogSiteSilent.str() + why;
  form.Report.WriteLog(text, true);
  Tell(form, text);
}

}  // namespace sorvik
