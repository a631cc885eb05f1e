// Host settings: section "TSetup" of the host's ini file, never cached.
#include "support/settings/host_settings.h"

#include "support/files/path_join.h"
#include "support/settings/ini_file.h"

namespace sorvik {

std::string ReadHostSetting(const std::string& executableDir, const std::string& key) {
  return ReadProfileString(JoinPath(executableDir, kHostSettingsFile), "TSetup", key, "");
}

}  // namespace sorvik
