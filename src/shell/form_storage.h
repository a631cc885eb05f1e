// Keeps the main window's active page in the plug-in ini, and names that ini for the ticks too.
#pragma once

#include <string>

#include "shell/main_window_view.h"

namespace sorvik {

// Section "TFormDLL": "FormVersion" and "PageControl1_ActivePage" ("TabSheet1" or "TabSheet2").
class TFormStorage {
 public:
  TFormStorage(TWindowPages& pages, std::string iniFileName) : pages_(pages), iniFileName_(std::move(iniFileName)) {}

  const std::string& IniFileName() const { return iniFileName_; }
  void SetIniFileName(std::string iniFileName) { iniFileName_ = std::move(iniFileName); }

  // Shows the stored page; a name that is missing or names no page leaves the page shown.
  void Restore();
  // Throws IniWriteError when the ini cannot be written.
  void Save();
  bool Saved() const { return saved_; }

 private:
  TWindowPages& pages_;
  std::string iniFileName_;
  bool saved_ = false;
};

}  // namespace sorvik
