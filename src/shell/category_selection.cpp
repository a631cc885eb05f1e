// Reading and writing the category ticks.
#include "shell/category_selection.h"

#include "support/ini_file.h"
#include "support/number_text.h"

namespace sorvik {
namespace {

constexpr const char* kSection = "Setting";

}  // namespace

void LoadCategorySelection(std::vector<bool>& ticks, const std::string& iniFileName) {
  const int count = ReadInt(ReadProfileString(iniFileName, kSection, "count", ""), 0);
  const int items = static_cast<int>(ticks.size());
  // Entries beyond the list have no item to tick; the program never writes such a count.
  for (int i = 0; i < count && i < items; ++i) {
    bool ticked = true;
    try {
      ticked = ReadProfileString(iniFileName, kSection, "Checked" + std::to_string(i), "True") == "True";
    } catch (...) {
      ticked = true;
    }
    ticks[i] = ticked;
  }
}

void SaveCategorySelection(const std::vector<bool>& ticks, const std::string& iniFileName) {
  WriteProfileString(iniFileName, kSection, "count", std::to_string(ticks.size()));
  for (std::size_t i = 0; i < ticks.size(); ++i) {
    WriteProfileString(iniFileName, kSection, "Checked" + std::to_string(i), ticks[i] ? "True" : "False");
  }
}

}  // namespace sorvik
