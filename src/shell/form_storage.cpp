// The active-page store.
#include "shell/form_storage.h"

#include <QTabWidget>

#include "support/ini_file.h"

namespace sorvik {
namespace {

constexpr const char* kSection = "TFormDLL";
constexpr const char* kActivePageKey = "PageControl1_ActivePage";

}  // namespace

void TFormStorage::Restore() {
  const std::string page = ReadProfileString(iniFileName_, kSection, kActivePageKey, "");
  for (int i = 0; i < pages_.count(); ++i) {
    if (pages_.widget(i)->objectName().toStdString() == page) pages_.setCurrentIndex(i);
  }
}

void TFormStorage::Save() {
  // Marked first: a failed write is reported once, and the window still closes.
  saved_ = true;
  WriteProfileString(iniFileName_, kSection, "FormVersion", "0");
  QWidget* current = pages_.currentWidget();
  WriteProfileString(iniFileName_, kSection, kActivePageKey, current ? current->objectName().toStdString() : "");
}

}  // namespace sorvik
