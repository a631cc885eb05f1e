// One harvest run: the run wrapper and the category loop.
#pragma once

#include "books/run_ports/run_form.h"

namespace sorvik {

// Prepares the data folder and the run flags, runs HarvestCategories, and turns any failure of
// the run into the log's failure line and a line saying what failed. A data folder that cannot
// be used ends the run before anything is fetched, and is reported in the status bar and on
// standard error too. Raises nothing; leaves the run buttons disabled.
void ExecuteRun(TRunForm form);

// Reads the current issue, skips the run when the index is unchanged and nothing of its issue is
// left, else fetches and scans the list page of every ticked category that earlier runs of the
// issue did not finish. Exceptions end the run and go to the caller.
void HarvestCategories(TRunForm form);

}  // namespace sorvik
