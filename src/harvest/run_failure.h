// The ends of a run that failed: the run's own failure line, a run that could not name its issue, a site that went
// silent, and what the window shows of a failure the user must act on.
#pragma once

#include <string>

#include "books/run_ports/run_form.h"
#include "books/run_ports/run_report.h"

namespace sorvik {

// Writes "図書館流通センター失敗." with the error mark and, when `detail` is not empty, `detail` as a
// second error line: the file and the system's reason, so the user can put it right. A log that
// cannot take the lines does not turn the report into a new failure.
void LogRunFailure(TRunReport& report, const std::string& detail);

// The one end of a run that could not name its issue: the index page could not be fetched, or
// carried no release heading with an issue number. Nothing was fetched after the index, nothing
// appended, and neither the record nor the saved index changed. `why` (code page 932, the index's
// address and the reason) goes to the log with the error mark and what the run did, and to the
// memo and the status bar, where the user must read it to put it right; the window stays up (ShowRunFailureToUser).
void EndWithoutIssue(TRunForm form, const std::string& why);

// The site answered no more (page after page refused or silent): the run stopped, leaving what is
// due to the next run. `why` is the last page's reason; said as EndWithoutIssue says its reason.
void EndForSilentSite(TRunForm form, const std::string& why);

// The run ends without appending because of something only the user can put right (the network,
// the site, a certificate, a master file another program holds, the data folder): `reason` goes
// to the status bar and the memo, and the window stays up on the memo's page for a while instead
// of closing at once. A run that merely found nothing new does not call this.
void ShowRunFailureToUser(TRunReport& report, const std::string& reason);

// A run that failed on `detail` (the file and the system's reason): LogRunFailure's two lines go to
// the log and to the memo, `detail` to the status bar, and the window stays up (ShowRunFailureToUser).
void ReportRunFailure(TRunReport& report, const std::string& detail);

}  // namespace sorvik
