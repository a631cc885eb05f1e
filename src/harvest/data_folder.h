// The host's data folder made ready for a run: it holds the log and the saved index of the change check.
#pragma once

#include <string>

#include "books/run_ports/run_form.h"

namespace sorvik {

// Makes `dataDir` and its "old" folder with every missing parent, and checks that a file can be
// made in both. Returns "" when the folder can be used, else what is wrong, as code page 932
// text for the user ("データフォルダを使えません: フォルダ /h/data/old を作成できません: Not a
// directory").
std::string PrepareDataFolder(const std::string& dataDir);

// Removes what a run killed while it replaced the record or the saved index left in the data
// folder's "old" folder: files named as those replacements name their new file (the record's or
// the index's name, ".", six letters or digits) and nothing else. Only for a run that holds the
// folder's lock, so no such file can still be in the making.
void RemoveLeftoverTemporaries(const std::string& dataDir);

// `reason` (code page 932) as the problem of an unusable data folder, in the form PrepareDataFolder gives.
std::string DataFolderProblem(const std::string& reason);

// The data folder of a run: the host's "DataDir_Text" `setting` (code page 932, as the host writes
// it; a relative one from `executableDir`, the executable's folder with its separator, as the log
// resolves its name), else the folder above the executable's (`executableDir` followed by ".."),
// with one trailing separator taken off.
std::string DataFolderFromSetting(const std::string& setting, const std::string& executableDir);

// The data folder a run started now would use, from the host settings next to the executable.
std::string StartingRunsDataFolder();

// Another run holds the data folder: the run ends as a second copy of the plug-in does, writing
// nothing to the log; `problem` goes to the status bar and standard error.
void ReportRunningElsewhere(TRunReport& report, const std::string& problem);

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
