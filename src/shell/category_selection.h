// The category ticks of the settings page, kept in section "Setting" of the plug-in ini.
#pragma once

#include <string>
#include <vector>

namespace sorvik {

// Applies "count" and "Checked0".."Checked<count-1>" to the ticks, reading the file once; items
// beyond count, and missing entries below it, keep or get a tick. Only "True" exactly means ticked.
// Returns why a file that is there could not be read (the ticks then stay as they were), "" when
// it was read or is missing.
std::string LoadCategorySelection(std::vector<bool>& ticks, const std::string& iniFileName);

// Writes "count" and one "Checked<i>" per item in one replacement of the file. Throws
// IniWriteError, and then none of them was written.
void SaveCategorySelection(const std::vector<bool>& ticks, const std::string& iniFileName);

}  // namespace sorvik
