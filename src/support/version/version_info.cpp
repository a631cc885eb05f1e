// Reading the version information's string table into TVersion, key by key in the record's order.
#include "support/version/version_info.h"

#include <cstdio>
#include <optional>

#include "support/version/version_data.h"

namespace sorvik {
namespace {

constexpr std::size_t kMaxValueBytes = 256;

struct KeyField {
  const char* key;
  std::string TVersion::*field;
};

// Field i receives the value of key i.
constexpr KeyField kKeys[] = {
    {"CompanyName", &TVersion::CompanyName},
    {"FileDescription", &TVersion::FileDescription},
    {"FileVersion", &TVersion::FileVersion},
    {"InternalName", &TVersion::InternalName},
    {"LegalCopyright", &TVersion::LegalCopyright},
    {"LegalTrademarks", &TVersion::LegalTrademarks},
    {"OriginalFileName", &TVersion::OriginalFileName},
    {"ProductName", &TVersion::ProductName},
    {"ProductVersion", &TVersion::ProductVersion},
    {"Comments", &TVersion::Comments},
    {"SCRNSAVE", &TVersion::ScrnSave},
};

// "041103A4" for Japanese in code page 932: the string table belonging to the first translation.
std::optional<std::string> StringTableName(const TVersionData& data) {
  std::optional<TTranslation> translation = FindTranslation(data);
  if (!translation) return std::nullopt;
  char name[9];
  std::snprintf(name, sizeof name, "%04X%04X", unsigned{translation->Language}, unsigned{translation->CodePage});
  return std::string(name);
}

}  // namespace

bool GetVersionInfo(const std::string& fileName, TVersion& version) {
  version = TVersion{};
  std::optional<TVersionData> data = ReadVersionData(fileName);
  if (!data) return true;
  std::optional<std::string> table = StringTableName(*data);
  if (!table) return true;
  for (const KeyField& k : kKeys) {
    std::optional<std::string> value = FindVersionText(*data, "\\StringFileInfo\\" + *table + "\\" + k.key);
    if (value) version.*k.field = value->substr(0, kMaxValueBytes);
  }
  return true;
}

}  // namespace sorvik
