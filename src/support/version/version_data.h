// The version information stored in an executable, and looking up one of its entries.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sorvik {

// Windows: the file's VERSIONINFO resource as GetFileVersionInfo gives it.
// Linux: the version block appended to the file (support/version/version_block.h).
struct TVersionData {
  std::string bytes;
};

// The version information of `fileName`, or nothing when it has none or cannot be read.
std::optional<TVersionData> ReadVersionData(const std::string& fileName);

// The first entry of "\VarFileInfo\Translation": language id and code page.
struct TTranslation {
  std::uint16_t Language = 0;
  std::uint16_t CodePage = 0;
};
std::optional<TTranslation> FindTranslation(const TVersionData& data);

// The text under a path such as "\StringFileInfo\041103A4\CompanyName" (compared without regard
// to letter case), as code page 932 bytes up to its first NUL, or nothing when it is absent.
std::optional<std::string> FindVersionText(const TVersionData& data, std::string_view path);

}  // namespace sorvik
