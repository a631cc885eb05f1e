// A child process for the end-to-end tests: started in a folder of the test's choosing, waited for with a limit.
// One form per platform (posix/, win32/).
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sorvik::test {

class TChildProcess {
 public:
  // Starts `exe` with `args` in `workDir` with this process's environment; its standard output and
  // error go to `outputStem` + ".out" and ".err", so a failing test can show them.
  TChildProcess(const std::filesystem::path& exe, const std::vector<std::string>& args,
                const std::filesystem::path& workDir, const std::filesystem::path& outputStem);
  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;
  // A child that still runs is killed: a failed test must not leave a plug-in or a server behind.
  ~TChildProcess();

  bool Running();
  // Asks the plug-in to end the way its platform does: SIGTERM on Linux; on Windows WM_CLOSE to
  // its main window, as a host closes it.
  void RequestClose();
  // Ends it at once, with no chance to store anything (SIGKILL, TerminateProcess).
  void Kill();
  // The process id.
  unsigned long Id() const;

  // The wait status (Linux) or the exit code (Windows) once the child has ended within `limit`;
  // nullopt when it still ran then, in which case it has been killed.
  std::optional<int> Wait(std::chrono::milliseconds limit);

  std::string Output() const;
  std::string Errors() const;

 private:
  void Reap(bool block);

  std::intptr_t process_ = -1;  // the pid on Linux, the process handle on Windows
  unsigned long id_ = 0;
  std::optional<int> status_;
  std::filesystem::path outFile_;
  std::filesystem::path errFile_;
};

// True when a status of Wait says the process ended by itself with exit code 0.
bool EndedCleanly(int status);
// "exit code 0", "killed by signal 15", ... for failure messages.
std::string DescribeWaitStatus(int status);

// While it lives, children start as from another session of the same user: on Linux without a
// runtime folder and with another TMPDIR (as from cron or su), on Windows with other TMP and TEMP.
// `tempDir` is that other temporary folder.
class TOtherSession {
 public:
  explicit TOtherSession(const std::filesystem::path& tempDir);
  ~TOtherSession();
  TOtherSession(const TOtherSession&) = delete;
  TOtherSession& operator=(const TOtherSession&) = delete;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace sorvik::test
