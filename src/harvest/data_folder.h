// The host's data folder made ready for a run: it holds the log and the saved index of the change check.
#pragma once

#include <string>

#include "books/run_report.h"

namespace sorvik {

// Makes `dataDir` and its "old" folder with every missing parent, and checks that a file can be
// made in both. Returns "" when the folder can be used, else what is wrong, as code page 932
// text for the user ("データフォルダを使えません: フォルダ /h/data/old を作成できません: Not a
// directory").
std::string PrepareDataFolder(const std::string& dataDir);

// Says `problem` where the user will see it: the status bar, standard error and, when the log
// can take it, the log's failure lines. Without the saved index the change check cannot work
// and every run would append every book again, so such a run appends nothing.
void ReportUnusableDataFolder(TRunReport& report, const std::string& problem);

}  // namespace sorvik
