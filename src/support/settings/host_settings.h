// The host application's settings, read one key at a time from its ini file.
#pragma once

#include <string>

#include "support/files/file_names.h"

namespace sorvik {

// The value of `key` in section "TSetup" of the host's settings file (kHostSettingsFile from
// `executableDir`, the folder of the plug-in's executable, one level below the host's), or "" when
// the file, the section or the key is missing. The file is read anew at every call, so a value the
// host changes while the plug-in runs is seen at the next call.
std::string ReadHostSetting(const std::string& executableDir, const std::string& key);

}  // namespace sorvik
