// Files other programs plant where Sorvik's files should be: a pipe, a device, a link to another file.
#include <gmock/gmock.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "books/book_master_file.h"
#include "support/files/file_compare.h"
#include "support/files/file_error.h"
#include "support/log/log_file.h"
#include "support/settings/host_settings.h"
#include "support/settings/ini_file.h"
#include "test_env.h"

namespace sorvik {
namespace {

namespace fs = std::filesystem;

const std::string kVictim = "\"precious\",1\r\n";

enum class TPlant { Fifo, LinkToADevice, LinkToAnotherFile };

struct PlantedRow {
  const char* name;
  const char* file;  // below the host layout's folder
  TPlant plant;
  // Meets what was planted at `path` as the run does; true when it was refused as it should be.
  std::function<bool(const std::string& path)> meet;
  friend void PrintTo(const PlantedRow& r, std::ostream* os) { *os << r.name; }
};

bool RefusedAsNoFile(const std::function<void()>& open) {
  try {
    open();
  } catch (const EFileError& e) {
    return e.Action() == TFileAction::NotAFile;
  }
  return false;
}

// A log that cannot be written switches itself off and writes nothing anywhere.
bool LogStaysOff(const std::string& path) {
  TLogFile log([] { return LogClockReading{2027, 3, 5, 6, 16, 0}; }, (test::TestDir() / "Sorvik").string());
  log.LogFileName = path;
  log.SetActive(true);
  return !log.Active() && !log.WriteLog("abc", true);
}

const PlantedRow kPlanted[] = {
    {"PipeAtTheMasterFile", "QuirvoMas.csv", TPlant::Fifo,
     [](const std::string& path) { return RefusedAsNoFile([&] { TBookMasterFile(path).Open(); }); }},
    {"DeviceAtTheMasterFile", "QuirvoMas.csv", TPlant::LinkToADevice,
     [](const std::string& path) { return RefusedAsNoFile([&] { TBookMasterFile(path).Open(); }); }},
    {"PipeAtTheLog", "data/Quirvo.log", TPlant::Fifo, LogStaysOff},
    {"PipeAtTheSavedIndex", "data/old/sorvik.html", TPlant::Fifo,
     [](const std::string& path) {
       const std::string fresh = (fs::path(path).parent_path() / "fresh.html").string();
       test::WriteBytes(fresh, "<html></html>");
       return RefusedAsNoFile([&] { FilesEqual(fresh, path); });
     }},
    {"PipeAtThePluginIni", "trc.ini", TPlant::Fifo,
     [](const std::string& path) { return ReadProfileString(path, "Setting", "count", "none") == "none"; }},
    {"PipeAtTheHostSettings", "Quirvo.ini", TPlant::Fifo,
     [](const std::string& path) {
       return ReadHostSetting((fs::path(path).parent_path() / "plugin/").string(), "DataDir_Text").empty();
     }},
    // The same log class writes sorvik-error.log beside the executable.
    {"LinkAtTheLog", "data/Quirvo.log", TPlant::LinkToAnotherFile, LogStaysOff},
};

class PlantedFile : public testing::TestWithParam<PlantedRow> {};

// Each meeting runs in a child with an alarm: an open that waits for a pipe's other end once held
// the plug-in for good (SIGTERM did not end it), and would hold this test the same way.
TEST_P(PlantedFile, IsRefusedAtOnceAndNothingIsWrittenThroughIt) {
  const PlantedRow& r = GetParam();
  const fs::path host = test::MakeHostLayout(std::string("planted-") + r.name);
  fs::create_directories(host / "data" / "old");
  const fs::path victim = host / "victim.csv";
  test::WriteBytes(victim, kVictim);
  const fs::path at = host / r.file;
  switch (r.plant) {
    case TPlant::Fifo:
      ASSERT_EQ(mkfifo(at.c_str(), 0644), 0);
      break;
    case TPlant::LinkToADevice:
      fs::create_symlink("/dev/null", at);
      break;
    case TPlant::LinkToAnotherFile:
      fs::create_symlink(victim, at);
      break;
  }

  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    alarm(20);
    _exit(r.meet(at.string()) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_FALSE(WIFSIGNALED(status)) << "the open waited until the alarm";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(test::ReadBytes(victim), kVictim);
}

INSTANTIATE_TEST_SUITE_P(Rows, PlantedFile, testing::ValuesIn(kPlanted),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sorvik
