// What an issue left unwritten when the next one came: named in the log before the run moves on.
#pragma once

#include <string>

#include "books/run_ports/run_state.h"
#include "harvest/record/run_record.h"

namespace sorvik {

// For every category `old` (the previous issue's record) left begun and not done, the old
// issue's list page under `root` once more: a page that does not come is named as such, and so is
// every entry of one that comes whose book the book master file (`masterPath`) lacks for the old
// issue's date. Nothing is fetched beyond those list pages and nothing is written but the log.
// A stop ends the naming where it is.
void NameWhatTheOldIssueNeverGot(TRunState& state, const std::string& root, const TRunRecord& old,
                                 const std::string& masterPath);

}  // namespace sorvik
