// A window that shows nothing and asks for nothing: the base of tools' and tests' own windows.
#pragma once

#include <string>

#include "books/run_ports/run_form.h"

namespace sorvik {

// Every role at once: no requests, no ticks, no settings, and every fetch fails; a user
// overrides what it needs and passes itself where a TRunForm is asked for.
class TQuietRunForm : public TRunControl, public TRunReport, public TPageSource, public TRunHost {
 public:
  bool StopRequested() const override { return false; }
  bool SkipRequested() const override { return false; }
  void ClearRunRequests() override {}
  bool CategoryChecked(int) const override { return false; }
  void ProcessMessages() override {}
  void Wait(double) override {}

  void MemoClear() override {}
  void MemoAdd(const std::string&) override {}
  void SetActivity(const std::string&) override {}
  void SetStatusText(const std::string&) override {}
  void SetProgress(int, int) override {}
  void WriteLog(const std::string&, bool) override {}
  void DisableRunButtons() override {}
  void KeepWindowOpen() override {}

  int DownloadFile(const std::string&, const std::string&) override { return 0; }
  TPageFailure LastFetchFailure() const override { return {}; }

  std::string ReadHostSetting(const std::string&) override { return {}; }
  std::string DataDir() const override { return {}; }
  std::string ExecutableDir() const override { return {}; }
};

}  // namespace sorvik
