// Keeps the main window's active page in the plug-in ini, and names that ini for the ticks too.
#pragma once

#include <string>

class QTabWidget;

namespace sorvik {

// Section "TFormDLL": "FormVersion" and "PageControl1_ActivePage" ("TabSheet1" or "TabSheet2").
class TFormStorage {
 public:
  TFormStorage(QTabWidget& pages, std::string iniFileName) : pages_(pages), iniFileName_(std::move(iniFileName)) {}

  const std::string& IniFileName() const { return iniFileName_; }

  void Restore();
  // Throws IniWriteError when the ini cannot be written.
  void Save();
  bool Saved() const { return saved_; }
  void ResetSaved() { saved_ = false; }

 private:
  QTabWidget& pages_;
  std::string iniFileName_;
  bool saved_ = false;
};

}  // namespace sorvik
