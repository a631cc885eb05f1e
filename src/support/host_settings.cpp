// Host settings: section "TSetup" of the host's ini file, never cached.
#include "support/host_settings.h"

#include "support/ini_file.h"
#include "support/path_join.h"

namespace sorvik {

std::string ReadHostSetting(const std::string& executableDir, const std::string& key) {
  return ReadProfileString(JoinPath(executableDir, kHostSettingsFile), "TSetup", key, "");
}

}  // namespace sorvik
