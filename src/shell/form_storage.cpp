// The active-page store.
#include "shell/form_storage.h"

#include "support/settings/ini_file.h"

namespace sorvik {
namespace {

constexpr const char* kSection = "TFormDLL";
constexpr const char* kActivePageKey = "PageControl1_ActivePage";
// The pages' designed names, by page index.
constexpr const char* kPageNames[] = {"TabSheet1", "TabSheet2"};

}  // namespace

void TFormStorage::Restore() {
  const std::string page = ReadProfileString(iniFileName_, kSection, kActivePageKey, "");
  for (int i : {kRunPage, kSettingsPage}) {
    if (page == kPageNames[i]) pages_.ShowPage(i);
  }
}

void TFormStorage::Save() {
  // Marked first: a failed write is reported once, and the window still closes.
  saved_ = true;
  const int page = pages_.ActivePage();
  // Both in one replacement of the file.
  WriteProfileStrings(
      iniFileName_, kSection,
      {{"FormVersion", "0"}, {kActivePageKey, page == kRunPage || page == kSettingsPage ? kPageNames[page] : ""}});
}

}  // namespace sorvik
