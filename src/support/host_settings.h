// The host application's settings, read one key at a time from its ini file.
#pragma once

#include <string>

namespace sorvik {

// The host's settings file, relative to the current directory: the plug-in is started from its
// own folder, which lies one level below the host's.
inline constexpr const char* kHostSettingsFile = "../Quirvo.ini";

// The value of `key` in section "TSetup" of the host's settings file, or "" when the file, the
// section or the key is missing. The file is read anew at every call, so a value the host changes
// while the plug-in runs is seen at the next call.
std::string ReadHostSetting(const std::string& key);

}  // namespace sorvik
