// The category ticks of the settings page, kept in section "Setting" of the plug-in ini.
#pragma once

#include <string>
#include <vector>

namespace sorvik {

// Applies "count" and "Checked0".."Checked<count-1>" to the ticks of the check list's items;
// items beyond count, and every entry that cannot be applied, keep or get a tick. Only "True"
// exactly means ticked.
void LoadCategorySelection(std::vector<bool>& ticks, const std::string& iniFileName);

// Writes "count" and one "Checked<i>" per item. Throws IniWriteError; entries written before
// the failure stay written.
void SaveCategorySelection(const std::vector<bool>& ticks, const std::string& iniFileName);

}  // namespace sorvik
