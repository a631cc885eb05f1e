// A stand-in for the main window in the book and run tests: serves pages from memory, records what the run does.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "books/run_ports/quiet_run_form.h"
#include "test_env.h"

namespace sorvik::test {

// Like the real window, a fetch returns 0 at once, storing nothing, once a stop has been
// requested; otherwise it replaces the target with the page, or leaves no file when there is
// none. The hooks run inside the calls they are named after; that is how a test presses Stop or
// Skip at a chosen moment.
class FakeRunForm : public TQuietRunForm {
 public:
  std::map<std::string, std::string> Pages;  // address -> page bytes
  // Why a fetch of an address that has no page fails; no reason and not the site's "no such page"
  // for the others.
  std::map<std::string, TPageFailure> Failures;
  // Addresses whose page a redirect brought from another path: address -> where it led.
  std::map<std::string, std::string> MovedTo;
  // Runs first at every fetch, refused ones included: it may press Stop (which then refuses this
  // very fetch) or Skip, throw as a failing fetch does, or return false to fail the fetch as an
  // abort does.
  std::function<bool(const std::string& url)> OnDownload;
  // Takes the place of serving Pages, e.g. the real page fetcher; the stop check comes first.
  std::function<int(const std::string& url, const std::string& fileName)> Download;
  // The page source whose reasons and redirects the fetches through Download report, e.g. the
  // real page fetcher that Download calls.
  const TPageSource* ReasonsFrom = nullptr;
  std::function<void(int call)> OnProcessMessages;         // with the call's 1-based number
  std::function<void(const std::string& line)> OnMemoAdd;  // may throw, as a full memo does

  bool Stop = false;
  bool Skip = false;
  std::array<bool, 40> Ticks = AllTicked();
  std::map<std::string, std::string> HostSettings;
  std::string DataFolder = TestDir().string() + "/host/data";
  std::string ExeDir = TestDir().string() + "/host/plugin/";

  std::vector<std::string> Downloads;  // every address asked for, refused fetches included
  std::vector<std::string> Fetched;    // the fetches made: all but the refused ones
  std::vector<std::string> Log;        // error lines carry the prefix "ERROR "
  std::vector<std::string> Memo;
  std::vector<std::string> Activity;
  std::vector<std::string> Status;
  bool ButtonsDisabled = false;
  bool KeptOpen = false;
  int Waits = 0;
  int ProcessMessagesCalls = 0;

  bool StopRequested() const override { return Stop; }
  bool SkipRequested() const override { return Skip; }
  void ClearRunRequests() override { Stop = Skip = false; }

  int DownloadFile(const std::string& url, const std::string& fileName) override {
    Downloads.push_back(url);
    LastFailure = {};
    LastMovedTo.clear();
    const bool fetch = !OnDownload || OnDownload(url);
    if (Stop) return 0;
    Fetched.push_back(url);
    if (Download) return Download(url, fileName);
    std::error_code ec;
    std::filesystem::remove(fileName, ec);
    auto page = Pages.find(url);
    if (!fetch || page == Pages.end()) {
      if (auto failure = Failures.find(url); fetch && failure != Failures.end()) LastFailure = failure->second;
      return 0;
    }
    WriteBytes(fileName, page->second);
    if (auto moved = MovedTo.find(url); moved != MovedTo.end()) LastMovedTo = moved->second;
    return static_cast<int>(page->second.size());
  }
  TPageFailure LastFetchFailure() const override { return ReasonsFrom ? ReasonsFrom->LastFetchFailure() : LastFailure; }
  std::string LastFetchMovedTo() const override { return ReasonsFrom ? ReasonsFrom->LastFetchMovedTo() : LastMovedTo; }
  TPageFailure LastFailure;
  std::string LastMovedTo;

  void ProcessMessages() override {
    ++ProcessMessagesCalls;
    if (OnProcessMessages) OnProcessMessages(ProcessMessagesCalls);
  }
  void Wait(double) override { ++Waits; }

  void MemoClear() override { Memo.clear(); }
  void MemoAdd(const std::string& line) override {
    if (OnMemoAdd) OnMemoAdd(line);
    Memo.push_back(line);
  }
  void SetActivity(const std::string& text) override { Activity.push_back(text); }
  void SetStatusText(const std::string& text) override { Status.push_back(text); }
  bool CategoryChecked(int index) const override { return Ticks[static_cast<std::size_t>(index)]; }
  void WriteLog(const std::string& text, bool error) override { Log.push_back(error ? "ERROR " + text : text); }
  std::string ReadHostSetting(const std::string& key) override {
    auto it = HostSettings.find(key);
    return it == HostSettings.end() ? std::string() : it->second;
  }
  std::string DataDir() const override { return DataFolder; }
  std::string ExecutableDir() const override { return ExeDir; }
  void DisableRunButtons() override { ButtonsDisabled = true; }
  void KeepWindowOpen() override { KeptOpen = true; }

 private:
  static std::array<bool, 40> AllTicked() {
    std::array<bool, 40> all;
    all.fill(true);
    return all;
  }
};

}  // namespace sorvik::test
