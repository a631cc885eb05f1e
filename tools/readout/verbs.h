// The verbs of sorvik-inspect; each takes the arguments after its name and returns the exit code.
#pragma once

#include <string>
#include <vector>

namespace sorvik::inspect {

using Args = std::vector<std::string>;

// tokens FILE [--raw]: the node list of a saved page.
int RunTokens(const Args& args);

// show FILE: a code page 932 file (the book master file, the log, an ini) as UTF-8 text, lines
// ended by LF; invalid bytes show as U+FFFD.
int RunShow(const Args& args);

// list FILE [--raw]: every call the list page scanner makes of the writer, in order.
int RunList(const Args& args);
// detail FILE [--title T] [--second-line S] [--raw]: the book record read from a saved detail page.
int RunDetail(const Args& args);
// line FILE|- --list-line L --category N --date YYYYMMDD [--title T] [--second-line S] [--url U]
// [--raw]: the book master line one book would get, written nowhere.
int RunLine(const Args& args);

}  // namespace sorvik::inspect
