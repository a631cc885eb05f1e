// The host's data folder made ready for a run: it holds the log and the saved index of the change check.
#pragma once

#include <string>

#include "books/run_form.h"

namespace sorvik {

// Makes `dataDir` and its "old" folder with every missing parent, and checks that a file can be
// made in both. Returns "" when the folder can be used, else what is wrong, as code page 932
// text for the user ("データフォルダを使えません: フォルダ /h/data/old を作成できません: Not a
// directory").
std::string PrepareDataFolder(const std::string& dataDir);

// The log that takes the report of an unusable data folder, whose own log cannot: beside the
// executable, in the plug-in's folder.
inline constexpr const char* kErrorLogFile = "sorvik-error.log";

// Says `problem` where the user will find it: whole in the memo, with the window kept open to
// read it; in the status bar; on standard error; in the log's failure lines when the log can take
// them; and, as the data folder's log usually cannot, in kErrorLogFile. Without the saved index
// the change check cannot work and every run would append every book again, so such a run
// appends nothing.
void ReportUnusableDataFolder(TRunForm form, const std::string& problem);

}  // namespace sorvik
