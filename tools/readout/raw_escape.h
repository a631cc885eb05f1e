// The escaped, tab-separated field form of sorvik-inspect's --raw output.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace sorvik::inspect {

// "\" as "\\", tab "\t", LF "\n", CR "\r", other bytes below 0x20 and 0x7F as "\xHH"; every
// other byte unchanged, so the output holds the page's own code page 932 bytes.
std::string EscapeField(std::string_view field);

// One output line: the fields escaped, joined by tabs, ended by LF.
std::string RawLine(std::initializer_list<std::string_view> fields);

}  // namespace sorvik::inspect
