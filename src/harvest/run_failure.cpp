// The failure lines of a run.
#include "harvest/run_failure.h"

#include "support/fixed_text.h"

namespace sorvik {
namespace {

const JText kRunFailed{"図書館流通センター失敗."};

}  // namespace

void LogRunFailure(TRunReport& report, const std::string& detail) {
  try {
    report.WriteLog(kRunFailed, true);
    if (!detail.empty()) report.WriteLog(detail, true);
  } catch (...) {
  }
}

}  // namespace sorvik
