// The site, the host folder and the window of the benches that time whole runs against the fixture server.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "books/run_ports/quiet_run_form.h"
#include "fixture_server_process.h"
#include "harvest/page_fetcher.h"

namespace sorvik::bench {

// Writes `bytes` as the whole file, making its folders first.
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);

// Under `root`: the index of issue 1234, one list page of `books` books under category 32 (code
// 90), and each book's detail page as `detailPage` gives it in UTF-8 for the book's number "0",
// "1", ...; every page in code page 932.
void BuildRunSite(const std::filesystem::path& root, const std::string& origin, int books,
                  const std::function<std::string(const std::string&)>& detailPage);

// A work folder of its own under /tmp, named after `name` and made the run's TMPDIR, and the
// fixture server serving BuildRunSite's site of `books` books from its "site" folder.
class TRunBenchSite {
 public:
  TRunBenchSite(const std::string& name, int books, const std::function<std::string(const std::string&)>& detailPage);
  const std::filesystem::path& Work() const { return work_; }
  std::string Origin() const { return server_->Origin(); }

 private:
  std::filesystem::path work_;
  std::unique_ptr<fixture::FixtureServerProcess> server_;
};

// The folders a run uses, as its window reports them.
struct THostFolder {
  std::string dataDir;
  std::string exeDir;  // with its trailing "/"
};

// A host folder in `dir` laid out as a user has it: the plug-in's folder, the data folder, and the
// host's trc.ini naming `origin` as the site. The plug-in's folder becomes the current one, as
// when the host starts the plug-in; nothing when it cannot.
std::optional<THostFolder> EnterHostFolder(const std::filesystem::path& dir, const std::string& origin);

// A window that fetches through a real page fetcher, serves the event loop between fetches,
// ticks category 32 only and reports the host folder's places.
class TRunBenchForm : public TQuietRunForm {
 public:
  explicit TRunBenchForm(THostFolder folder) : host(std::move(folder)) {}

  TPageFetcher fetcher{*this, *this, *this};
  THostFolder host;

  int DownloadFile(const std::string& url, const std::string& fileName) override;
  void ProcessMessages() override;
  bool CategoryChecked(int index) const override { return index == 32; }
  std::string DataDir() const override { return host.dataDir; }
  std::string ExecutableDir() const override { return host.exeDir; }
};

}  // namespace sorvik::bench
