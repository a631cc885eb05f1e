// The plug-in's command line: which mode its first argument chooses.
#pragma once

#include <string_view>

namespace sorvik {

// True for settings mode: the first argument, lower-cased, is "/c" as a whole ("/c" or "/C").
// Anything else, no argument included, means harvest mode; further arguments are not looked at.
bool IsSettingsMode(std::string_view firstArgument);

}  // namespace sorvik
