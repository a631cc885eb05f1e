// The running executable's path and folder: as it was started, links left unresolved.
#include "support/desktop/executable_path.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "test_env.h"

namespace sorvik {
namespace {

namespace fs = std::filesystem;

TEST(ExecutablePath, NamesThisTestProgram) {
  const fs::path path = ExecutablePath();
  EXPECT_TRUE(path.is_absolute());
  EXPECT_EQ(path.filename(), "support_platform_tests");
  EXPECT_TRUE(fs::is_regular_file(path));
}

TEST(ExecutablePath, FolderEndsInSlashSoBareNamesAppend) {
  const std::string folder = ExecutableFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  EXPECT_EQ(folder + "support_platform_tests", ExecutablePath());
}

// How the probe is started: by a path (execv), by a bare name found on PATH (execvp), or from an
// open descriptor of the program itself (fexecve), which names no folder.
enum class StartBy { Path, SearchPath, Descriptor };

// Starts the probe from `workDir` and returns its two lines: path and folder.
std::vector<std::string> RunProbe(StartBy how, const std::string& program, const fs::path& workDir,
                                  const std::string& searchPath = "") {
  int out[2];
  if (pipe(out) != 0) return {};
  const std::string dir = workDir.string();
  std::vector<char*> argv{const_cast<char*>(program.c_str()), nullptr};
  const int descriptor = how == StartBy::Descriptor ? open(program.c_str(), O_RDONLY) : -1;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    if (chdir(dir.c_str()) != 0) _exit(126);
    if (how == StartBy::SearchPath) {
      setenv("PATH", searchPath.c_str(), 1);
      execvp(argv[0], argv.data());
    } else if (how == StartBy::Descriptor) {
      fexecve(descriptor, argv.data(), environ);
    } else {
      execv(argv[0], argv.data());
    }
    _exit(127);
  }
  close(out[1]);
  if (descriptor >= 0) close(descriptor);
  std::string text;
  char buf[512];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "probe status " << status;
  std::vector<std::string> lines;
  for (std::size_t from = 0, at; (at = text.find('\n', from)) != std::string::npos; from = at + 1)
    lines.push_back(text.substr(from, at - from));
  return lines;
}

// A host folder whose plugin/ holds only a link to the probe, which lies in a folder of its own.
class LinkedProbe : public testing::Test {
 protected:
  void SetUp() override {
    host_ = test::MakeDir("host");
    installed_ = test::MakeDir("installed");
    fs::create_directories(host_ / "plugin");
    fs::copy_file(SORVIK_PATH_PROBE, installed_ / "probe");
    fs::create_symlink(installed_ / "probe", host_ / "plugin" / "probe");
  }
  // The folders as the kernel reports the current folder, for starts by a relative path.
  std::string Plugin() const { return (host_ / "plugin").string(); }
  std::string RealPlugin() const { return fs::canonical(host_ / "plugin").string(); }

  fs::path host_;
  fs::path installed_;
};

struct StartRow {
  const char* name;
  StartBy how;
  const char* program;  // @PLUGIN@ is the plug-in folder
  const char* workDir;  // below the host folder ("." the host folder itself); "" is the test's own folder
  bool relative;        // the expected folder is the kernel's current folder, links in it resolved
  const char* searchPath;
  friend void PrintTo(const StartRow& r, std::ostream* os) { *os << r.name; }
};

class LinkedProbeStarts : public LinkedProbe, public testing::WithParamInterface<StartRow> {};

TEST_P(LinkedProbeStarts, FindTheLinksFolderNotTheTargets) {
  const StartRow& row = GetParam();
  const fs::path work = *row.workDir ? host_ / row.workDir : test::TestDir();
  auto fill = [&](std::string text) {
    const std::string key = "@PLUGIN@";
    if (std::size_t at = text.find(key); at != std::string::npos) text.replace(at, key.size(), Plugin());
    return text;
  };
  const std::string folder = (row.relative ? RealPlugin() : Plugin()) + "/";
  EXPECT_THAT(RunProbe(row.how, fill(row.program), work, fill(row.searchPath)),
              testing::ElementsAre(folder + "probe", folder));
}

INSTANTIATE_TEST_SUITE_P(
    Start, LinkedProbeStarts,
    testing::Values(StartRow{"absolute_path", StartBy::Path, "@PLUGIN@/probe", "", false, ""},
                    StartRow{"relative_from_its_folder", StartBy::Path, "./probe", "plugin", true, ""},
                    StartRow{"relative_from_the_host_folder", StartBy::Path, "plugin/probe", ".", true, ""},
                    StartRow{"dot_segments_and_doubled_slashes", StartBy::Path, "@PLUGIN@/.//probe", "", false, ""},
                    StartRow{"bare_name_on_the_search_path", StartBy::SearchPath, "probe", "", false, "@PLUGIN@"}),
    [](const testing::TestParamInfo<StartRow>& info) { return std::string(info.param.name); });

TEST_F(LinkedProbe, ALinkToALinkIsTheFirstLinksFolder) {
  fs::create_directories(host_ / "other");
  fs::rename(host_ / "plugin" / "probe", host_ / "other" / "probe");
  fs::create_symlink(host_ / "other" / "probe", host_ / "plugin" / "probe");
  EXPECT_THAT(RunProbe(StartBy::Path, Plugin() + "/probe", test::TestDir()),
              testing::ElementsAre(Plugin() + "/probe", Plugin() + "/"));
}

TEST_F(LinkedProbe, AStartFromADescriptorFallsBackToTheProgramItself) {
  // "/dev/fd/N" names no folder a user could mean, even while the descriptor stays open in the
  // program (it is not closed on exec here): the program's own file stands in.
  const std::string real = fs::canonical(installed_ / "probe").string();
  EXPECT_THAT(RunProbe(StartBy::Descriptor, Plugin() + "/probe", test::TestDir()),
              testing::ElementsAre(real, fs::path(real).parent_path().string() + "/"));
}

}  // namespace
}  // namespace sorvik
