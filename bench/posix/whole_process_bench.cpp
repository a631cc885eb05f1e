// The built plug-in as a user starts it, harvesting 40 books from the fixture server: processor
// time over wall time of the whole process, start-up and closing included, measured from outside;
// beside it wget fetching the same pages with the same one-second spacing, as the yardstick of
// what fetching a page costs.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "fixture_server_process.h"
#include "support/cp932.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using sorvik::Utf8ToCp932;

// Five categories as on the demo site, eight books each: (check-list index, list page code, name).
struct Category {
  int index;
  const char* code;
  const char* name;
};
constexpr Category kCategories[] = {{0, "10", "哲学・思想・心理"},
                                    {19, "0", "コンピュータ・電子工学"},
                                    {22, "51", "料理・グルメ"},
                                    {30, "77", "コミック"},
                                    {32, "90", "小説"}};
constexpr int kBooksPerCategory = 8;
constexpr int kBooks = kBooksPerCategory * static_cast<int>(std::size(kCategories));
// A run waits one second per book; far past that it hangs.
constexpr auto kRunLimit = std::chrono::seconds(4 * kBooks + 60);

void Write(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

// Windows ini files: CR LF, code page 932.
void WriteIni(const fs::path& p, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  Write(p, Utf8ToCp932(text));
}

std::string Isbn(int book) {
  char digits[48];
  std::snprintf(digits, sizeof digits, "4-%04d-%04d-%d", 7700 + book, 1000 + 37 * book, book % 10);
  return digits;
}

std::string IsbnFile(int book) {
  std::string isbn = Isbn(book);
  std::erase(isbn, '-');
  return isbn;
}

// Pages of the demo site's form: an index with the issue heading, a list page per category, a
// detail page per book. Returns the addresses of the list and detail pages in the order a run
// fetches them.
std::vector<std::string> BuildSite(const fs::path& site, const std::string& origin) {
  std::vector<std::string> pages;
  Write(site / "trc-japa/shinkan.htm",
        Utf8ToCp932("<HTML><HEAD><TITLE>TRC新刊案内</TITLE></HEAD><BODY>\n"
                    "<P><FONT SIZE=\"+1\"><B>2451号 12月19日発行</B></FONT></P>\n"
                    "<P>今週、図書館流通センターに入荷した新刊をご案内します。</P>\n</BODY></HTML>\n"));
  int book = 0;
  for (const Category& c : kCategories) {
    pages.push_back(origin + "/2451/japa/j_" + c.code + ".htm");
    std::string list = std::string("<HTML><HEAD><TITLE>TRC新刊案内 ") + c.name + "</TITLE></HEAD>\n<BODY>\n<H3>【" +
                       c.name + "】</H3>\n";
    for (int i = 0; i < kBooksPerCategory; ++i, ++book) {
      const std::string n = std::to_string(book);
      const std::string url = origin + "/2451/japa/detail/" + IsbnFile(book) + ".htm";
      pages.push_back(url);
      list += "<A HREF=\"" + url + "\">霧の港の灯台守 第" + n +
              "巻</A><BR>\n長編ミステリー<BR>\n霧島玲子;港湾社/発売 ;1600円;913.6;2026.12;" + Isbn(book) +
              " C0093<P>\n";
      std::string detail =
          "<HTML><HEAD><TITLE>霧の港の灯台守</TITLE></HEAD>\n<BODY>\n"
          "<TABLE WIDTH=\"100%\"><TR><TD><B>TRC新刊案内</B></TD></TR></TABLE>\n"
          "<TABLE WIDTH=\"100%\"><TR><TD>新刊書誌詳細</TD></TR></TABLE>\n"
          "<TABLE WIDTH=\"600\">\n<TR><TD><FONT CLASS=\"ym\">キリ ノ ミナト ノ トウダイモリ</FONT></TD></TR>\n"
          "<TR><TD><FONT CLASS=\"tl\"><B>霧の港の灯台守 第" +
          n +
          "巻</B></FONT></TD></TR>\n<TR><TD>長編ミステリー</TD></TR>\n"
          "<TR><TD>霧島玲子(キリシマ・レイコ)著</TD></TR>\n<TR><TD>港湾社</TD></TR>\n"
          "<TR><TD>本体1600円 20cm 312p</TD></TR>\n<TR><TD>分類：913.6</TD></TR>\n<TR><TD>" +
          Isbn(book) +
          " C0093</TD></TR>\n</TABLE>\n<TABLE WIDTH=\"600\"><TR><TD>"
          "霧に閉ざされた港町で、灯台守の老人が見た一夜の出来事から、町の古い秘密が明らかになっていく。"
          "</TD></TR></TABLE>\n</BODY></HTML>\n";
      Write(site / "2451/japa/detail" / (IsbnFile(book) + ".htm"), Utf8ToCp932(detail));
    }
    list += "</BODY></HTML>\n";
    Write(site / "2451/japa" / (std::string("j_") + c.code + ".htm"), Utf8ToCp932(list));
  }
  return pages;
}

struct Measure {
  double wall = 0;
  double user = 0;
  double system = 0;
  int status = -1;
  long maxRssKB = 0;
  double Cpu() const { return user + system; }
};

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

// Starts `exe` with `args` in `dir` under `env` and waits for it; the processor time is the
// kernel's account of that process alone (the server is a process of its own).
Measure Run(const fs::path& exe, const std::vector<std::string>& args, const fs::path& dir,
            const std::vector<std::string>& env, const fs::path& output) {
  std::vector<std::string> argvText{exe.string()};
  argvText.insert(argvText.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argvText) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envText = env;
  std::vector<char*> envp;
  for (std::string& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);
  const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);

  Measure m;
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (out >= 0) {
      dup2(out, 1);
      dup2(out, 2);
    }
    if (chdir(dir.c_str()) != 0) _exit(126);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  if (out >= 0) close(out);
  if (pid < 0) return m;
  // Polled, so that a plug-in that hangs is killed instead of holding the benchmark for ever.
  rusage usage{};
  int status = 0;
  const auto limit = start + kRunLimit;
  for (;;) {
    const pid_t r = wait4(pid, &status, WNOHANG, &usage);
    if (r == pid || (r < 0 && errno != EINTR)) break;
    if (Clock::now() > limit) kill(pid, SIGKILL);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  m.wall = std::chrono::duration<double>(Clock::now() - start).count();
  m.user = Seconds(usage.ru_utime);
  m.system = Seconds(usage.ru_stime);
  m.status = status;
  m.maxRssKB = usage.ru_maxrss;
  return m;
}

int Lines(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string text(std::istreambuf_iterator<char>(in), {});
  int n = 0;
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++n;
  return n;
}

void Report(const char* what, const Measure& m) {
  std::printf("  %-34s wall %7.3f s  processor %6.3f s (user %.3f + system %.3f)  %5.2f %%  max RSS %5.1f MB\n", what,
              m.wall, m.Cpu(), m.user, m.system, 100.0 * m.Cpu() / m.wall, static_cast<double>(m.maxRssKB) / 1024);
}

// The first executable of that name on $PATH; empty when there is none.
fs::path FindOnPath(const char* name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  for (std::size_t from = 0; from <= dirs.size();) {
    const std::size_t colon = std::min(dirs.find(':', from), dirs.size());
    const fs::path candidate = fs::path(dirs.substr(from, colon - from)) / name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    from = colon + 1;
  }
  return {};
}

}  // namespace

int main() {
  char tmpl[] = "/tmp/sorvik-process-bench-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const fs::path work = tmpl;
  const fs::path site = work / "site";
  fs::create_directories(site);
  setenv("TMPDIR", work.c_str(), 1);
  sorvik::fixture::FixtureServerProcess server(site);
  const std::vector<std::string> pages = BuildSite(site, server.Origin());

  // The host's folder as a user has it, with the plug-in one level below.
  const fs::path host = work / "host";
  for (const char* d : {"plugin", "data", "config", "tmp", "runtime"}) fs::create_directories(host / d);
  fs::permissions(host / "tmp", fs::perms::owner_all, fs::perm_options::replace);
  fs::permissions(host / "runtime", fs::perms::owner_all, fs::perm_options::replace);
  // $SORVIK_EXE measures another build of the plug-in, for a before-and-after comparison.
  const char* other = std::getenv("SORVIK_EXE");
  fs::copy_file(other && *other ? other : SORVIK_EXE, host / "plugin" / "sorvik");
  // The change check is off, so that every run harvests although the index stays the same.
  WriteIni(host / "Quirvo.ini", {"[TSetup]", "DataDir_Text=" + (host / "data").string(), "TimeOut_Text=10",
                                 "UseProxy_Checked=False", "CheckEdited_Checked=False"});
  auto ticks = [&](bool some) {
    std::vector<std::string> lines{"[Site]", "Root=" + server.Origin(), "", "[Setting]", "count=40"};
    for (int i = 0; i < 40; ++i) {
      bool ticked = false;
      for (const Category& c : kCategories) ticked = ticked || (some && c.index == i);
      lines.push_back("Checked" + std::to_string(i) + (ticked ? "=True" : "=False"));
    }
    WriteIni(host / "trc.ini", lines);
  };

  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    for (const char* name : {"XDG_CONFIG_HOME=", "TMPDIR=", "XDG_RUNTIME_DIR=", "QT_QPA_PLATFORM="})
      replaced = replaced || entry.starts_with(name);
    if (!replaced) env.push_back(entry);
  }
  env.push_back("XDG_CONFIG_HOME=" + (host / "config").string());
  env.push_back("TMPDIR=" + (host / "tmp").string());
  env.push_back("XDG_RUNTIME_DIR=" + (host / "runtime").string());
  // On a display when asked for one; otherwise offscreen, as the tests and a bare CI shell run it.
  const char* onDisplay = std::getenv("SORVIK_BENCH_DISPLAY");
  if (!(onDisplay && std::strcmp(onDisplay, "1") == 0)) env.push_back("QT_QPA_PLATFORM=offscreen");

  const fs::path plugin = host / "plugin";
  const fs::path exe = plugin / "sorvik";
  std::printf("whole process of the plug-in, %d books in %zu categories, measured from outside\n", kBooks,
              std::size(kCategories));

  // What a run costs without books: start-up, first activation, the index, closing.
  ticks(false);
  Measure fixed{};
  constexpr int kFixedRuns = 3;
  for (int i = 0; i < kFixedRuns; ++i) {
    Measure m = Run(exe, {}, plugin, env, work / "fixed.out");
    fixed.wall += m.wall / kFixedRuns;
    fixed.user += m.user / kFixedRuns;
    fixed.system += m.system / kFixedRuns;
    fixed.maxRssKB = std::max(fixed.maxRssKB, m.maxRssKB);
  }
  Report("a run with no category ticked", fixed);

  ticks(true);
  const Measure whole = Run(exe, {}, plugin, env, work / "whole.out");
  const int written = Lines(host / "QuirvoMas.csv");
  Report("a run of all the books", whole);
  const double perBook = (whole.Cpu() - fixed.Cpu()) / kBooks;
  std::printf("  processor time per book            %6.2f ms\n", 1000.0 * perBook);
  std::printf("  processor / wall, whole process    %5.2f %%   (target under 1 %%)\n",
              100.0 * whole.Cpu() / whole.wall);

  std::printf("  start-up (a run with no category ticked) %6.1f ms   (target under 60 ms)\n", 1000.0 * fixed.Cpu());

  // wget: the index alone, then the index and every page of the run, one second apart. What the
  // second costs beyond the first is what fetching those pages costs wget.
  const fs::path wget = FindOnPath("wget");
  if (wget.empty()) {
    std::printf("  wget not found: no comparison (scripts/install-deps installs it)\n");
  } else {
    const std::string index = server.Origin() + "/trc-japa/shinkan.htm";
    std::ofstream(work / "urls.txt") << index << "\n";
    const fs::path wgetDir = work / "wget";
    fs::create_directories(wgetDir);
    const std::vector<std::string> wgetArgs{
        "-q", "--wait=1", "-x", "-P", wgetDir.string(), "-i", (work / "urls.txt").string()};
    const Measure wgetOne = Run(wget, wgetArgs, wgetDir, env, work / "wget.out");
    {
      std::ofstream urls(work / "urls.txt");
      urls << index << "\n";
      for (const std::string& page : pages) urls << page << "\n";
    }
    const Measure wgetAll = Run(wget, wgetArgs, wgetDir, env, work / "wget.out");
    Report("wget, the index alone", wgetOne);
    Report("wget, the index and every page", wgetAll);
    const double pagesFetched = static_cast<double>(pages.size());
    const double sorvikPerPage = (whole.Cpu() - fixed.Cpu()) / pagesFetched;
    const double wgetPerPage = (wgetAll.Cpu() - wgetOne.Cpu()) / pagesFetched;
    std::printf(
        "  processor time per page (%zu pages)  Sorvik %.2f ms, wget %.2f ms: %.1f times wget's   (aim: at most 2)\n",
        pages.size(), 1000.0 * sorvikPerPage, 1000.0 * wgetPerPage, sorvikPerPage / wgetPerPage);
  }

  const bool ok = WIFEXITED(whole.status) && WEXITSTATUS(whole.status) == 0 && written == kBooks;
  if (!ok) {
    // A copy of the plug-in already running makes this one end at once: nothing written.
    std::printf("  the run wrote %d of %d books (is another copy running?); its output is in %s\n", written, kBooks,
                (work / "whole.out").c_str());
    return 1;
  }
  fs::remove_all(work);
  return 0;
}
