// The store of a window's placement: named text values under the host application's key.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sorvik {

// The host application's key, below which each window keeps its values in a subkey of its own.
inline constexpr const char* kHostSettingsKey = "software\\Tavrel\\Quirvo";

// Windows: the registry, HKEY_CURRENT_USER\<key>\<subkey>, each value a string.
// Linux: QSettings in the user's config folder, the key's last two names as organisation and
// application ("Tavrel", "Quirvo"), group <subkey>.
class TPlacementStore {
 public:
  explicit TPlacementStore(std::string subkey, std::string key = kHostSettingsKey)
      : key_(std::move(key)), subkey_(std::move(subkey)) {}

  // The value, or nothing when it (or the key) is missing or cannot be read.
  std::optional<std::string> Read(const std::string& name) const;
  // Writes the value, creating the key when missing. Throws std::runtime_error when it cannot.
  void Write(const std::string& name, const std::string& value);
  // Writes each (name, value) in order, as Write does; on Linux the file is written once for all.
  void WriteAll(const std::vector<std::pair<std::string, std::string>>& values);

 private:
  std::string key_;
  std::string subkey_;
};

}  // namespace sorvik
