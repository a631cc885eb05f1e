// Reading the version block's string table into TVersion, key by key in the record's order.
#include "support/version_info.h"

#include <cstdio>
#include <optional>

#include "support/version_block.h"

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
std::optional<std::string> StringTableName(std::string_view block) {
  std::optional<std::string_view> translation = FindVersionValue(block, "\\VarFileInfo\\Translation");
  if (!translation || translation->size() < 4) return std::nullopt;
  auto word = [&](std::size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>((*translation)[at])) |
           static_cast<unsigned>(static_cast<unsigned char>((*translation)[at + 1])) << 8;
  };
  char name[9];
  std::snprintf(name, sizeof name, "%04X%04X", word(0), word(2));
  return std::string(name);
}

}  // namespace

bool GetVersionInfo(const std::string& fileName, TVersion& version) {
  version = TVersion{};
  std::optional<std::string> block = ReadVersionBlock(fileName);
  if (!block) return true;
  std::optional<std::string> table = StringTableName(*block);
  if (!table) return true;
  for (const KeyField& k : kKeys) {
    std::optional<std::string_view> value = FindVersionValue(*block, "\\StringFileInfo\\" + *table + "\\" + k.key);
    if (value) version.*k.field = std::string(value->substr(0, kMaxValueBytes));
  }
  return true;
}

}  // namespace sorvik
