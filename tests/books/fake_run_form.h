// A stand-in for the main window: serves pages from memory and records what the book code asks.
#pragma once

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "books/quiet_run_form.h"
#include "test_env.h"

namespace sorvik::test {

// Pages are served by address; an address without a page fails the fetch (0 bytes). Like the
// real window, a fetch returns 0 at once, storing nothing, once a stop has been requested. The
// hooks run inside the calls they are named after, with the call's 1-based number, and may set
// the requests — that is how a test presses Stop or Skip at a chosen moment.
class FakeRunForm : public TQuietRunForm {
 public:
  std::map<std::string, std::string> Pages;  // address -> page bytes
  bool Stop = false;
  bool Skip = false;

  std::function<void(int call)> OnProcessMessages;
  // Runs before the page is stored; returning false makes the fetch fail as an abort does.
  std::function<bool(int call)> OnDownload;
  std::function<void(const std::string& line)> OnMemoAdd;  // may throw, as a full memo does
  std::string ExeDir = TestDir().string() + "/host/plugin/";

  std::vector<std::string> Downloads;  // the addresses asked for, refused fetches included
  std::vector<std::string> Memo;
  int ProcessMessagesCalls = 0;
  int DownloadCalls = 0;
  int Waits = 0;

  bool StopRequested() const override { return Stop; }
  bool SkipRequested() const override { return Skip; }
  void ClearRunRequests() override { Stop = Skip = false; }

  int DownloadFile(const std::string& url, const std::string& fileName) override {
    Downloads.push_back(url);
    ++DownloadCalls;
    if (Stop) return 0;
    if (OnDownload && !OnDownload(DownloadCalls)) return 0;
    auto page = Pages.find(url);
    if (page == Pages.end()) return 0;
    WriteBytes(fileName, page->second);
    return static_cast<int>(page->second.size());
  }

  void ProcessMessages() override {
    ++ProcessMessagesCalls;
    if (OnProcessMessages) OnProcessMessages(ProcessMessagesCalls);
  }
  void Wait(double seconds) override {
    if (seconds == 1) ++Waits;
  }

  void MemoClear() override { Memo.clear(); }
  void MemoAdd(const std::string& line) override {
    if (OnMemoAdd) OnMemoAdd(line);
    Memo.push_back(line);
  }

  std::string DataDir() const override { return TestDir().string() + "/host/data"; }
  std::string ExecutableDir() const override { return ExeDir; }
};

}  // namespace sorvik::test
