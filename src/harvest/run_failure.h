// The log lines of a run that failed, and what the window shows of a failure the user must act on.
#pragma once

#include <string>

#include "books/run_report.h"

namespace sorvik {

// Writes "図書館流通センター失敗." with the error mark and, when `detail` is not empty, `detail` as a
// second error line: the file and the system's reason, so the user can put it right. A log that
// cannot take the lines does not turn the report into a new failure.
void LogRunFailure(TRunReport& report, const std::string& detail);

// The run ends without appending because of something only the user can put right (the network,
// the site, a certificate, a master file another program holds, the data folder): `reason` goes
// to the status bar and the memo, and the window stays up on the memo's page for a while instead
// of closing at once. A run that merely found nothing new does not call this.
void ShowRunFailureToUser(TRunReport& report, const std::string& reason);

}  // namespace sorvik
