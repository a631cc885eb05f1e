// The plug-in's command line: the mode its first argument chooses, and the two questions it can ask
// without starting the plug-in, its usage and its version.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace sorvik {

// True for settings mode: the first argument, lower-cased, is "/c" as a whole ("/c" or "/C").
// Anything else, no argument included, means harvest mode; further arguments are not looked at.
bool IsSettingsMode(std::string_view firstArgument);

// What a first argument asks without starting the plug-in: "-h", "--help" and "/?" (the Windows
// way) the usage, "--version" the version; each exactly as written here. Anything else (no
// argument, "/c", "--HELP") is no question, and means the mode IsSettingsMode tells.
enum class TInformationRequest { None, Help, Version };
TInformationRequest InformationRequestOf(std::string_view firstArgument);

// The answer to `request` (not None), for a person: the usage with this start's own folder filled
// in, or the version from the executable's version block. Code page 932, lines ended by "\n". Nothing
// here needs a window, the single-instance guard or any file but the executable's own.
std::string InformationText(TInformationRequest request);

// When the first argument asks a question, writes its answer to `out` and returns true; the caller
// then ends at once. Otherwise returns false and writes nothing.
bool AnswerInformationRequest(int argc, char** argv, std::FILE* out);

}  // namespace sorvik
