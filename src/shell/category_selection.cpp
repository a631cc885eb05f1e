// Reading and writing the category ticks: one read of the plug-in ini per load, one replacement per save.
#include "shell/category_selection.h"

#include <QListWidget>
#include <vector>

#include "support/ini_file.h"
#include "support/number_text.h"

namespace sorvik {
namespace {

constexpr const char* kSection = "Setting";

std::string CheckedKey(int i) { return "Checked" + std::to_string(i); }

}  // namespace

void LoadCategorySelection(QListWidget& list, const std::string& iniFileName) {
  const TProfileSection stored = ReadProfileSection(iniFileName, kSection);
  const int count = ReadInt(stored.Value("count").value_or(""), 0);
  // Entries beyond the list have no item to tick; the program never writes such a count.
  for (int i = 0; i < count && i < list.count(); ++i) {
    const bool ticked = stored.Value(CheckedKey(i)).value_or("True") == "True";
    list.item(i)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
  }
}

void SaveCategorySelection(const QListWidget& list, const std::string& iniFileName) {
  std::vector<TProfileEntry> entries;
  entries.reserve(static_cast<std::size_t>(list.count()) + 1);
  entries.push_back({"count", std::to_string(list.count())});
  for (int i = 0; i < list.count(); ++i) {
    entries.push_back({CheckedKey(i), list.item(i)->checkState() == Qt::Checked ? "True" : "False"});
  }
  WriteProfileStrings(iniFileName, kSection, entries);
}

}  // namespace sorvik
