// One line for a person on standard error, for failures that happen where no window can show them.
#pragma once

#include <string_view>

namespace sorvik {

// Writes "sorvik: " and the code page 932 `text` as UTF-8, then a newline, to standard error.
void ReportToConsole(std::string_view text);

}  // namespace sorvik
