// The built plug-in as a user starts it, harvesting 40 books from the fixture server with its run
// page in front: processor time per page beside wget's on the same pages, over plain http and over
// TLS; start-up (a run that finds the index unchanged) offscreen and on a virtual X display; peak
// RSS and the private memory of the peak. Everything is measured from outside the process.
//
// $SORVIK_EXE measures another build in place of this one; $SORVIK_EXE_VS adds a second build,
// run in turn with the first (A B A B ...), so that a before-and-after comparison shares one
// machine state. $SORVIK_BENCH_REPS sets how many harvests each build makes per scheme (3).
// $SORVIK_BENCH_PERF=folder also records one harvest and one skip run per scheme under perf there,
// and a skip run on the virtual display.
#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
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
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fixture_server_process.h"
#include "support/text/cp932.h"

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
  long privateKB = 0;  // the largest private memory seen while it ran
  double Cpu() const { return user + system; }
};

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

// What the process owns itself: the private pages (anonymous ones among them) of every mapping but
// those of shared libraries, which every Qt program maps alike.
long PrivateKB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps");
  long total = 0;
  bool library = false;
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    // A mapping's line begins with its address range ("7f…-7f… r-xp … /usr/lib/libQt6Core.so.6");
    // its fields follow, each a name and a colon.
    const std::string first = line.substr(0, line.find(' '));
    if (first.find('-') != std::string::npos && first.find(':') == std::string::npos) {
      library = line.find(".so") != std::string::npos;
      continue;
    }
    if (library) continue;
    for (const char* field : {"Private_Clean:", "Private_Dirty:"}) {
      if (line.starts_with(field)) total += std::strtol(line.c_str() + std::strlen(field), nullptr, 10);
    }
  }
  return total;
}

// Starts `exe` with `args` in `dir` under `env` and waits for it; the processor time is the
// kernel's account of that process alone (the server is a process of its own).
Measure Run(const fs::path& exe, const std::vector<std::string>& args, const fs::path& dir,
            const std::vector<std::string>& env, const fs::path& output, bool sampleMemory = false) {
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
  for (int poll = 0;; ++poll) {
    const pid_t r = wait4(pid, &status, WNOHANG, &usage);
    if (r == pid || (r < 0 && errno != EINTR)) break;
    if (Clock::now() > limit) kill(pid, SIGKILL);
    // Reading the map list costs the reader, not the plug-in; twice a second is enough for a
    // figure that moves slowly.
    if (sampleMemory && poll % 25 == 0) m.privateKB = std::max(m.privateKB, PrivateKB(pid));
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

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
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

// A network of this process's own, with its loopback up: the single-instance guard of another
// Sorvik on the machine (a test suite's) is not seen, and this run's is not seen by it.
bool OwnNetwork(std::string& why) {
  if (unshare(CLONE_NEWNET) != 0) {
    why = std::strerror(errno);
    return false;
  }
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ifreq request{};
  std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  const bool up =
      fd >= 0 && ioctl(fd, SIOCGIFFLAGS, &request) == 0 &&
      (request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP), ioctl(fd, SIOCSIFFLAGS, &request) == 0);
  if (!up) why = std::strerror(errno);
  if (fd >= 0) close(fd);
  return up;
}

// Qt reads the system's authorities from /etc/ssl/certs and heeds no variable: the test
// authority's folder is laid over it, in a mount namespace of this process and its children.
bool TrustTestAuthority(std::string& why) {
  const std::string trust = (sorvik::fixture::FixtureServerProcess::TestCertificates() / "trust").string();
  if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      mount(trust.c_str(), "/etc/ssl/certs", nullptr, MS_BIND, nullptr) != 0) {
    why = std::strerror(errno);
    return false;
  }
  return true;
}

// An Xvfb of its own on a display number it picks itself; display() is empty when none started.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    const fs::path xvfb = FindOnPath("Xvfb");
    if (xvfb.empty()) return;
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
      const std::string fd = std::to_string(fds[1]);
      execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
            "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    char number[16] = {};
    std::size_t got = 0;
    while (got < sizeof number - 1) {
      const ssize_t n = read(fds[0], number + got, sizeof number - 1 - got);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
      if (std::memchr(number, '\n', got)) break;
    }
    close(fds[0]);
    const int display = std::atoi(number);
    if (got > 0) display_ = ":" + std::to_string(display);
  }
  ~VirtualDisplay() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// One site served over one scheme, and what a host folder needs for it.
struct Scheme {
  const char* name;
  std::unique_ptr<sorvik::fixture::FixtureServerProcess> server;
  std::vector<std::string> pages;
  std::string index;  // the index page's bytes, saved as the previous run's copy for a skip run
  std::vector<std::string> wgetExtra;
};

// A fresh host folder as a user has it, the plug-in one level below and its run page in front.
// `skip`: the change check is on and the saved index is the site's, so the run ends after the index.
fs::path MakeHost(const fs::path& where, const fs::path& exe, const Scheme& scheme, bool skip) {
  fs::remove_all(where);
  for (const char* d : {"plugin", "data/old", "config", "tmp", "runtime"}) fs::create_directories(where / d);
  fs::permissions(where / "tmp", fs::perms::owner_all, fs::perm_options::replace);
  fs::permissions(where / "runtime", fs::perms::owner_all, fs::perm_options::replace);
  fs::copy_file(exe, where / "plugin" / "sorvik");
  WriteIni(where / "Quirvo.ini",
           {"[TSetup]", "DataDir_Text=" + (where / "data").string(), "TimeOut_Text=10", "UseProxy_Checked=False",
            std::string("CheckEdited_Checked=") + (skip ? "True" : "False")});
  std::vector<std::string> lines{"[Site]",
                                 "Root=" + scheme.server->Origin(),
                                 "",
                                 "[TFormDLL]",
                                 "PageControl1_ActivePage=TabSheet1",
                                 "",
                                 "[Setting]",
                                 "count=40"};
  for (int i = 0; i < 40; ++i) {
    bool ticked = false;
    for (const Category& c : kCategories) ticked = ticked || c.index == i;
    lines.push_back("Checked" + std::to_string(i) + (ticked ? "=True" : "=False"));
  }
  WriteIni(where / "trc.ini", lines);
  if (skip) Write(where / "data/old/sorvik.html", scheme.index);
  return where / "plugin";
}

std::vector<std::string> Environment(const fs::path& host, const std::string& display) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    for (const char* name : {"XDG_CONFIG_HOME=", "TMPDIR=", "XDG_RUNTIME_DIR=", "QT_QPA_PLATFORM=", "DISPLAY="})
      replaced = replaced || entry.starts_with(name);
    if (!replaced) env.push_back(entry);
  }
  env.push_back("XDG_CONFIG_HOME=" + (host / "config").string());
  env.push_back("TMPDIR=" + (host / "tmp").string());
  env.push_back("XDG_RUNTIME_DIR=" + (host / "runtime").string());
  if (display.empty()) {
    env.push_back("QT_QPA_PLATFORM=offscreen");
  } else {
    env.push_back("DISPLAY=" + display);
    env.push_back("QT_QPA_PLATFORM=xcb");
  }
  return env;
}

// A build's figures: per scheme its harvests and skip runs, and the skip runs on the display.
struct Figures {
  std::map<std::string, std::vector<double>> harvestCpu, skipCpu;
  std::vector<double> displaySkipCpu;
  long maxRssKB = 0;
  long privateKB = 0;
  bool ok = true;
};

}  // namespace

int main() {
  char tmpl[] = "/tmp/sorvik-process-bench-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const fs::path work = tmpl;
  setenv("TMPDIR", work.c_str(), 1);
  std::string why;
  if (!OwnNetwork(why))
    std::printf("(no network of its own: %s; another Sorvik running ends these runs)\n", why.c_str());
  std::string noTls;
  const bool tls = TrustTestAuthority(noTls);

  struct Build {
    std::string name;
    fs::path exe;
    Figures figures;
  };
  std::vector<Build> builds;
  const char* other = std::getenv("SORVIK_EXE");
  builds.push_back({"A", other && *other ? other : SORVIK_EXE, {}});
  if (const char* vs = std::getenv("SORVIK_EXE_VS"); vs && *vs) builds.push_back({"B", vs, {}});
  const char* repsText = std::getenv("SORVIK_BENCH_REPS");
  const int reps = std::max(1, repsText ? std::atoi(repsText) : 3);
  constexpr int kSkipRuns = 5;

  std::vector<Scheme> schemes;
  schemes.push_back({"http", nullptr, {}, {}, {}});
  if (tls) {
    schemes.push_back({"https", nullptr, {}, {}, {}});
  } else {
    std::printf("(https left out: the test authority cannot be trusted here: %s)\n", noTls.c_str());
  }
  for (Scheme& s : schemes) {
    const fs::path site = work / (std::string("site-") + s.name);
    fs::create_directories(site);
    sorvik::fixture::FixtureOptions options;
    if (std::string(s.name) == "https") {
      options.Certificate = "localhost";
      s.wgetExtra = {"--ca-certificate=" +
                     (sorvik::fixture::FixtureServerProcess::TestCertificates() / "ca.pem").string()};
    }
    options.KeepAlive = true;
    s.server = std::make_unique<sorvik::fixture::FixtureServerProcess>(site, fs::path{}, options);
    s.pages = BuildSite(site, s.server->Origin());
    s.index = ReadAll(site / "trc-japa/shinkan.htm");
  }

  std::printf(
      "whole process of the plug-in, %d books in %zu categories, run page in front, %d harvests a build "
      "and scheme\n",
      kBooks, std::size(kCategories), reps);
  for (const Build& b : builds) std::printf("  %s: %s\n", b.name.c_str(), b.exe.c_str());

  // wget: the index alone, then the index and every page, one second apart; what the second costs
  // beyond the first is what fetching those pages costs wget.
  std::map<std::string, double> wgetPerPage;
  const fs::path wget = FindOnPath("wget");
  for (const Scheme& s : schemes) {
    if (wget.empty()) break;
    const fs::path dir = work / (std::string("wget-") + s.name);
    fs::create_directories(dir);
    const std::string index = s.server->Origin() + "/trc-japa/shinkan.htm";
    std::vector<std::string> args{"-q", "--wait=1", "-x", "-P", dir.string(), "-i", (dir / "urls.txt").string()};
    args.insert(args.end(), s.wgetExtra.begin(), s.wgetExtra.end());
    const std::vector<std::string> env = Environment(work, "");
    std::vector<double> one;
    for (int i = 0; i < 3; ++i) {
      std::ofstream(dir / "urls.txt") << index << "\n";
      one.push_back(Run(wget, args, dir, env, dir / "wget.out").Cpu());
    }
    {
      std::ofstream urls(dir / "urls.txt");
      urls << index << "\n";
      for (const std::string& page : s.pages) urls << page << "\n";
    }
    const Measure all = Run(wget, args, dir, env, dir / "wget.out");
    wgetPerPage[s.name] = (all.Cpu() - Median(one)) / static_cast<double>(s.pages.size());
  }
  if (wget.empty()) std::printf("  wget not found: no comparison (scripts/install-deps installs it)\n");

  const VirtualDisplay display;
  if (display.display().empty()) std::printf("  (no Xvfb: start-up on a display left out)\n");

  // The builds in turn, round by round, so that a drift of the machine's speed touches both alike.
  const fs::path host = work / "host";
  for (int rep = 0; rep < reps; ++rep) {
    for (Scheme& s : schemes) {
      for (Build& b : builds) {
        Figures& f = b.figures;
        const fs::path plugin = MakeHost(host, b.exe, s, false);
        const Measure m = Run(plugin / "sorvik", {}, plugin, Environment(host, ""), work / "whole.out", true);
        const int written = Lines(host / "QuirvoMas.csv");
        if (!WIFEXITED(m.status) || WEXITSTATUS(m.status) != 0 || written != kBooks) {
          std::printf("  %s over %s wrote %d of %d books; its output:\n%s\n", b.name.c_str(), s.name, written, kBooks,
                      ReadAll(work / "whole.out").c_str());
          f.ok = false;
        }
        f.harvestCpu[s.name].push_back(m.Cpu());
        f.maxRssKB = std::max(f.maxRssKB, m.maxRssKB);
        f.privateKB = std::max(f.privateKB, m.privateKB);
      }
    }
  }
  for (int i = 0; i < kSkipRuns; ++i) {
    for (Scheme& s : schemes) {
      for (Build& b : builds) {
        const fs::path plugin = MakeHost(host, b.exe, s, true);
        b.figures.skipCpu[s.name].push_back(
            Run(plugin / "sorvik", {}, plugin, Environment(host, ""), work / "skip.out").Cpu());
        if (std::string(s.name) != "http" || display.display().empty()) continue;
        const fs::path again = MakeHost(host, b.exe, s, true);
        b.figures.displaySkipCpu.push_back(
            Run(again / "sorvik", {}, again, Environment(host, display.display()), work / "skip.out").Cpu());
      }
    }
  }

  // Medians throughout; a page's cost is the harvest's beyond the skip run's.
  auto perPage = [&](const Figures& f, const Scheme& s) {
    const auto h = f.harvestCpu.find(s.name);
    const auto k = f.skipCpu.find(s.name);
    return (Median(h->second) - Median(k->second)) / static_cast<double>(s.pages.size());
  };
  std::vector<std::pair<std::string, std::vector<double>>> rows;
  for (const Scheme& s : schemes) {
    std::vector<double> ms, ratio;
    for (const Build& b : builds) {
      ms.push_back(1000 * perPage(b.figures, s));
      if (wgetPerPage.count(s.name)) ratio.push_back(perPage(b.figures, s) / wgetPerPage[s.name]);
    }
    rows.push_back({std::string("per page over ") + s.name + ", ms", ms});
    if (!ratio.empty()) rows.push_back({std::string("  times wget's (") + s.name + "; aim at most 2)", ratio});
  }
  std::vector<double> up, upDisplay, rss, priv;
  for (const Build& b : builds) {
    up.push_back(1000 * Median(b.figures.skipCpu.at("http")));
    upDisplay.push_back(1000 * Median(b.figures.displaySkipCpu));
    rss.push_back(static_cast<double>(b.figures.maxRssKB) / 1024);
    priv.push_back(static_cast<double>(b.figures.privateKB) / 1024);
  }
  rows.push_back({"start-up offscreen, ms (aim 50)", up});
  if (!display.display().empty()) rows.push_back({"start-up on Xvfb, ms (aim 60)", upDisplay});
  rows.push_back({"peak RSS, MB", rss});
  rows.push_back({"private memory at the peak, MB (aim 8)", priv});

  for (const auto& [name, value] : wgetPerPage)
    std::printf("  wget per page over %s: %.3f ms\n", name.c_str(), 1000 * value);
  std::printf("  %-44s", "");
  for (const Build& b : builds) std::printf(" %10s", b.name.c_str());
  if (builds.size() == 2) std::printf(" %8s", "A/B");
  std::printf("\n");
  for (const auto& [name, values] : rows) {
    std::printf("  %-44s", name.c_str());
    for (double v : values) std::printf(" %10.3f", v);
    if (values.size() == 2 && values[1] != 0) std::printf(" %8.2f", values[0] / values[1]);
    std::printf("\n");
  }
  // Where a page's time goes: one harvest and one skip run of the first build per scheme under
  // perf, kept for `perf report` (or `perf diff skip-http.data harvest-http.data`).
  if (const char* perfDir = std::getenv("SORVIK_BENCH_PERF"); perfDir && *perfDir) {
    const fs::path perf = FindOnPath("perf");
    fs::create_directories(perfDir);
    for (Scheme& s : schemes) {
      for (const bool skip : {false, true}) {
        if (perf.empty()) break;
        const fs::path plugin = MakeHost(host, builds.front().exe, s, skip);
        const fs::path data = fs::path(perfDir) / (std::string(skip ? "skip-" : "harvest-") + s.name + ".data");
        Run(perf, {"record", "-q", "-F", "10000", "--call-graph", "dwarf,16384", "-o", data.string(), "--",
                   (plugin / "sorvik").string()},
            plugin, Environment(host, ""), work / "perf.out");
        std::printf("  perf profile: %s\n", data.c_str());
      }
    }
    if (!perf.empty() && !display.display().empty()) {
      const fs::path plugin = MakeHost(host, builds.front().exe, schemes.front(), true);
      const fs::path data = fs::path(perfDir) / "skip-xvfb.data";
      Run(perf, {"record", "-q", "-F", "10000", "--call-graph", "dwarf,16384", "-o", data.string(), "--",
                 (plugin / "sorvik").string()},
          plugin, Environment(host, display.display()), work / "perf.out");
      std::printf("  perf profile: %s\n", data.c_str());
    }
    if (perf.empty()) std::printf("  (no perf: no profiles)\n");
  }
  bool ok = true;
  for (const Build& b : builds) ok = ok && b.figures.ok;
  if (!ok) {
    std::printf("  a run did not write every book: the figures above do not count; files in %s\n", work.c_str());
    return 1;
  }
  fs::remove_all(work);
  return 0;
}
