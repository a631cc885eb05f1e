// The log lines of a run that failed: the run's own failure line, then what failed.
#pragma once

#include <string>

#include "books/run_report.h"

namespace sorvik {

// Writes "図書館流通センター失敗." with the error mark and, when `detail` is not empty, `detail` as a
// second error line: the file and the system's reason, so the user can put it right. A log that
// cannot take the lines does not turn the report into a new failure.
void LogRunFailure(TRunReport& report, const std::string& detail);

}  // namespace sorvik
