// The whole-run benches' site of one issue, their host folder, and their window.
#include "run_bench_site.h"

#include <unistd.h>

#include <QCoreApplication>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "support/text/cp932.h"

namespace sorvik::bench {

// Creates the parent folders first, because an ofstream does not. Binary mode keeps the CP932
// bytes and the CRLFs of the ini file as given; an existing file is replaced.
void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

void BuildRunSite(const std::filesystem::path& root, const std::string& origin, int books,
                  const std::function<std::string(const std::string&)>& detailPage) {
  WriteBytes(root / "trc-japa/shinkan.htm", Utf8ToCp932("<html><body><b>1234号 12月19日発行</b></body></html>\n"));
  std::string list = "<html><body><p>【新刊】</p>\n";
  for (int i = 0; i < books; ++i) {
    const std::string n = std::to_string(i);
    // Book 7 links to /detail/7.htm under the origin, the same path its page is written to below,
    // so the link and the file name must change together.
    list += "<a href=\"" + origin + "/detail/" + n + ".htm\">書名" + n + "</a><br>\nシリーズ" + n +
            "<br>\n著者;出版社/発売 ;1500円;913;x;4-1234-5678-9\n";
    WriteBytes(root / "detail" / (n + ".htm"), Utf8ToCp932(detailPage(n)));
  }
  // The list stays UTF-8 while it grows and is converted once, here.
  WriteBytes(root / "1234/japa/j_90.htm", Utf8ToCp932(list + "</body></html>\n"));
}

// Moves the whole process into the plugin folder, one level below trc.ini. Pass an absolute dir:
// the returned paths are built from it and used after the move. Empty if chdir fails.
std::optional<THostFolder> EnterHostFolder(const std::filesystem::path& dir, const std::string& origin) {
  std::filesystem::create_directories(dir / "plugin");
  std::filesystem::create_directories(dir / "data");
  WriteBytes(dir / "trc.ini", "[Site]\r\nRoot=" + origin + "\r\n");
  if (chdir((dir / "plugin").c_str()) != 0) return std::nullopt;
  return THostFolder{(dir / "data").string(), (dir / "plugin").string() + "/"};
}

int TRunBenchForm::DownloadFile(const std::string& url, const std::string& fileName) {
  return fetcher.DownloadFile(url, fileName);
}

void TRunBenchForm::ProcessMessages() { QCoreApplication::processEvents(); }

TRunBenchSite::TRunBenchSite(const std::string& name, int books,
                             const std::function<std::string(const std::string&)>& detailPage) {
  // mkdtemp overwrites the six X's in place, so work_ is taken from tmpl only afterwards.
  std::string tmpl = "/tmp/" + name + "-XXXXXX";
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("no work folder for the bench");
  work_ = tmpl;
  // Set before the server is created, so a child process started from here on inherits it.
  setenv("TMPDIR", work_.c_str(), 1);
  std::filesystem::create_directories(work_ / "site");
  server_ = std::make_unique<fixture::FixtureServerProcess>(work_ / "site");
  // Comes after the server because the list page's links and trc.ini need its origin.
  BuildRunSite(work_ / "site", server_->Origin(), books, detailPage);
}

}  // namespace sorvik::bench
