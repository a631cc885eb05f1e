// The failure lines of a run.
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

}  // namespace sorvik
