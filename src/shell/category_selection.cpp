// Reading and writing the category ticks: one read of the plug-in ini per load, one replacement per save.
#include "shell/category_selection.h"

#include "support/settings/ini_file.h"
#include "support/text/number_text.h"

namespace sorvik {
namespace {

constexpr const char* kSection = "Setting";

std::string CheckedKey(int i) { return "Checked" + std::to_string(i); }

}  // namespace

std::string LoadCategorySelection(std::vector<bool>& ticks, const std::string& iniFileName) {
  const TIniFileText file = ReadIniFile(iniFileName);
  if (!file.Problem.empty()) return file.Problem;
  const TProfileSection stored = file.Text ? FindProfileSection(*file.Text, kSection) : TProfileSection();
  const int count = ReadInt(stored.Value("count").value_or(""), 0);
  const int items = static_cast<int>(ticks.size());
  // Entries beyond the list have no item to tick; the program never writes such a count.
  for (int i = 0; i < count && i < items; ++i) {
    ticks[i] = stored.Value(CheckedKey(i)).value_or("True") == "True";
  }
  return {};
}

void SaveCategorySelection(const std::vector<bool>& ticks, const std::string& iniFileName) {
  std::vector<TProfileEntry> entries;
  entries.reserve(ticks.size() + 1);
  entries.push_back({"count", std::to_string(ticks.size())});
  for (std::size_t i = 0; i < ticks.size(); ++i) {
    entries.push_back({CheckedKey(static_cast<int>(i)), ticks[i] ? "True" : "False"});
  }
  WriteProfileStrings(iniFileName, kSection, entries);
}

}  // namespace sorvik
