// Reading and writing the category ticks.
#include "shell/category_selection.h"

#include <QListWidget>

#include "support/ini_file.h"
#include "support/number_text.h"

namespace sorvik {
namespace {

constexpr const char* kSection = "Setting";

}  // namespace

void LoadCategorySelection(QListWidget& list, const std::string& iniFileName) {
  const int count = ReadInt(ReadProfileString(iniFileName, kSection, "count", ""), 0);
  // Entries beyond the list have no item to tick; the program never writes such a count.
  for (int i = 0; i < count && i < list.count(); ++i) {
    bool ticked = true;
    try {
      ticked = ReadProfileString(iniFileName, kSection, "Checked" + std::to_string(i), "True") == "True";
    } catch (...) {
      ticked = true;
    }
    list.item(i)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
  }
}

void SaveCategorySelection(const QListWidget& list, const std::string& iniFileName) {
  WriteProfileString(iniFileName, kSection, "count", std::to_string(list.count()));
  for (int i = 0; i < list.count(); ++i) {
    WriteProfileString(iniFileName, kSection, "Checked" + std::to_string(i),
                       list.item(i)->checkState() == Qt::Checked ? "True" : "False");
  }
}

}  // namespace sorvik
