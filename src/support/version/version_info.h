// The version information of an executable: the eleven texts of its string table.
#pragma once

#include <string>

namespace sorvik {

struct TVersion {
  std::string CompanyName;
  std::string FileDescription;
  std::string FileVersion;
  std::string InternalName;
  std::string LegalCopyright;
  std::string LegalTrademarks;
  std::string OriginalFileName;
  std::string ProductName;
  std::string ProductVersion;
  std::string Comments;
  std::string ScrnSave;
};

// Fills `version` from the version information of the file `fileName` (support/version/version_data.h):
// the string table of its first translation. A file without version information, or one without a
// translation, leaves every field empty; an absent key leaves its field empty; a value is cut at
// 256 bytes. Always returns true.
bool GetVersionInfo(const std::string& fileName, TVersion& version);

}  // namespace sorvik
