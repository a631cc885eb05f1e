// The failure lines of a run, and a failure shown to the user.
#include "harvest/run_failure.h"

#include "support/log_texts.h"

namespace sorvik {
void LogRunFailure(TRunReport& report, const std::string& detail) {
  try {
    report.WriteLog(kLogRunFailed, true);
    if (!detail.empty()) report.WriteLog(detail, true);
  } catch (...) {
  }
}

void ShowRunFailureToUser(TRunReport& report, const std::string& reason) {
  report.SetStatusText(reason);
  try {
    report.MemoAdd(reason);
  } catch (...) {
    // The status bar still says it.
  }
  report.KeepWindowOpen();
}

}  // namespace sorvik
