// A child process for the end-to-end tests: started in a folder of the test's choosing, waited for with a limit.
#pragma once

#include <sys/types.h>

#include <chrono>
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
  void Signal(int sig);

  // The wait status once the child has ended within `limit`; nullopt when it still ran then, in
  // which case it has been killed.
  std::optional<int> Wait(std::chrono::milliseconds limit);

  std::string Output() const;
  std::string Errors() const;

 private:
  void Reap(bool block);

  pid_t pid_ = -1;
  std::optional<int> status_;
  std::filesystem::path outFile_;
  std::filesystem::path errFile_;
};

// "exit code 0", "killed by signal 15", ... for failure messages.
std::string DescribeWaitStatus(int status);

}  // namespace sorvik::test
