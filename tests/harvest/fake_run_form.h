// A window for run tests: records what the run shows and serves pages from a map of files.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "books/quiet_run_form.h"

namespace sorvik::test {

class FakeRunForm : public TQuietRunForm {
 public:
  // What DownloadFile does: by default it copies the file `pages[url]` to the target and
  // returns its size, or returns 0 (and leaves no file) for an address it does not know.
  std::map<std::string, std::filesystem::path> pages;
  std::function<int(const std::string& url, const std::string& fileName)> download;
  // Called before each fetch, e.g. to press Stop during the third list page.
  std::function<void(const std::string& url)> beforeDownload;

  bool stop = false;
  bool skip = false;
  bool ticks[40];
  std::map<std::string, std::string> hostSettings;
  std::string dataDir;
  std::string exeDir;

  std::vector<std::string> fetched;
  std::vector<std::string> log;  // error lines carry the prefix "ERROR "
  std::vector<std::string> memo;
  std::vector<std::string> activity;
  std::vector<std::string> status;
  bool buttonsDisabled = false;
  int waits = 0;

  FakeRunForm() {
    for (bool& t : ticks) t = true;
  }

  bool StopRequested() const override { return stop; }
  bool SkipRequested() const override { return skip; }
  void ClearRunRequests() override { stop = skip = false; }
  int DownloadFile(const std::string& url, const std::string& fileName) override;
  void Wait(double) override { ++waits; }
  void MemoClear() override { memo.clear(); }
  void MemoAdd(const std::string& line) override { memo.push_back(line); }
  void SetActivity(const std::string& text) override { activity.push_back(text); }
  void SetStatusText(const std::string& text) override { status.push_back(text); }
  bool CategoryChecked(int index) const override { return ticks[index]; }
  void WriteLog(const std::string& text, bool error) override { log.push_back(error ? "ERROR " + text : text); }
  std::string ReadHostSetting(const std::string& key) override {
    auto it = hostSettings.find(key);
    return it == hostSettings.end() ? std::string() : it->second;
  }
  std::string DataDir() const override { return dataDir; }
  std::string ExecutableDir() const override { return exeDir; }
  void DisableRunButtons() override { buttonsDisabled = true; }
};

inline int FakeRunForm::DownloadFile(const std::string& url, const std::string& fileName) {
  if (beforeDownload) beforeDownload(url);
  if (stop) return 0;
  fetched.push_back(url);
  if (download) return download(url, fileName);
  auto it = pages.find(url);
  std::error_code ec;
  std::filesystem::remove(fileName, ec);
  if (it == pages.end()) return 0;
  std::filesystem::copy_file(it->second, fileName, ec);
  if (ec) return 0;
  return static_cast<int>(std::filesystem::file_size(fileName));
}

}  // namespace sorvik::test
