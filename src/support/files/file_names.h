// The fixed names of the files the plug-in reads and writes, each in the one place it is spelt.
#pragma once

namespace sorvik {

// Pages, one file each in the run's temporary folder (GetTempDir() + the name). File names
// match without regard to letter case on the host's system; these are the spellings we write.
inline constexpr const char* kIssueIndexFile = "TRCTemp.Html";     // the run's one copy of the index
inline constexpr const char* kListPageFile = "ichiran.html";       // the current category's list page
inline constexpr const char* kDetailPageFile = "GetTRCData.html";  // the current book's detail page

// Below the host's data folder.
inline constexpr const char* kSavedIndexFolder = "old";
inline constexpr const char* kSavedIndexFile = "old/sorvik.html";  // the index of the last run that completed its issue
inline constexpr const char* kRunRecordFile = "old/sorvik.resume";  // how far the current issue got
inline constexpr const char* kRunLockFile = "old/sorvik.lock";      // locked by the run that uses the folder
inline constexpr const char* kLogFile = "Quirvo.log";

// The book master file, from the folder of the plug-in's executable.
inline constexpr const char* kBookMasterFile = "../QuirvoMas.csv";

// The two ini files, from the folder of the plug-in's executable, as the book master file: the
// folder a start was made from does not matter.
inline constexpr const char* kPluginIniFile = "../trc.ini";
inline constexpr const char* kHostSettingsFile = "../Quirvo.ini";

}  // namespace sorvik
