// Starts, signals and reaps the end-to-end tests' child processes on Linux.
#include "child_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace sorvik::test {
namespace {

// Starts a child by fork and exec, with its output and errors going to two files, and follows it
// by process id until waitpid hands over its status. Signals are sent only after Running has found
// the child not yet reaped, and the status, once stored, ends all further waiting and signalling.
// Output and Errors read the files as they are at that moment, so a child that is still running
// may give only part of its text. TOtherSession is separate: it changes two environment variables
// for its lifetime, which children started meanwhile inherit.
std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TChildProcess::TChildProcess(const std::filesystem::path& exe, const std::vector<std::string>& args,
                             const std::filesystem::path& workDir, const std::filesystem::path& outputStem)
    : outFile_(outputStem.string() + ".out"), errFile_(outputStem.string() + ".err") {
  // Everything the child needs is built before the fork: between fork and exec only
  // async-signal-safe calls are allowed in a process that may have threads.
  std::vector<std::string> argvText{exe.string()};
  argvText.insert(argvText.end(), args.begin(), args.end());
  // These pointers lead into the strings of argvText, so that vector must be complete before this
  // loop and stay unchanged until execv.
  std::vector<char*> argv;
  for (std::string& a : argvText) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string dir = workDir.string();
  // O_CLOEXEC drops these descriptors at exec; the copies dup2 makes at 1 and 2 do not carry the
  // flag and stay open in the new program.
  int out = open(outFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  int err = open(errFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (out < 0 || err < 0) {
    if (out >= 0) close(out);
    if (err >= 0) close(err);
    throw std::runtime_error("cannot create the output files of " + exe.string());
  }
  const pid_t pid = fork();
  if (pid == 0) {
    int devNull = open("/dev/null", O_RDONLY);
    if (devNull >= 0) dup2(devNull, 0);
    dup2(out, 1);
    dup2(err, 2);
    // The child leaves by _exit, which skips the exit handlers and stream buffers copied from the
    // parent. Status 126 means the working folder could not be entered, 127 that the program could
    // not be started.
    if (chdir(dir.c_str()) != 0) _exit(126);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // The parent's copies are closed before the fork result is checked, so a failed fork leaves no
  // descriptor open.
  close(out);
  close(err);
  if (pid < 0) throw std::runtime_error("cannot fork for " + exe.string());
  process_ = pid;
  id_ = static_cast<unsigned long>(pid);
}

TChildProcess::~TChildProcess() {
  if (Running()) {
    kill(static_cast<pid_t>(process_), SIGKILL);
    Reap(true);
  }
}

void TChildProcess::Reap(bool block) {
  // Once reaped, the id may be given to an unrelated process, so a stored status must stop any
  // further waitpid on it.
  if (process_ <= 0 || status_) return;
  const auto pid = static_cast<pid_t>(process_);
  int status = 0;
  pid_t r;
  do {
    // With WNOHANG the call returns 0 while the child runs; that differs from pid, so status_
    // stays empty. An interrupted call is repeated.
    r = waitpid(pid, &status, block ? 0 : WNOHANG);
  } while (r < 0 && errno == EINTR);
  if (r == pid) status_ = status;
}

bool TChildProcess::Running() {
  Reap(false);
  return process_ > 0 && !status_;
}

void TChildProcess::RequestClose() {
  if (Running()) kill(static_cast<pid_t>(process_), SIGTERM);
}

void TChildProcess::Kill() {
  if (Running()) kill(static_cast<pid_t>(process_), SIGKILL);
}

unsigned long TChildProcess::Id() const { return id_; }

std::optional<int> TChildProcess::Wait(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (Running()) {
    // The limit is looked at only after Running, so a child that has ended is reported with its
    // status even past the deadline. After a timeout the child is killed and reaped before nullopt
    // is returned.
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(static_cast<pid_t>(process_), SIGKILL);
      Reap(true);
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return status_;
}

std::string TChildProcess::Output() const { return ReadAll(outFile_); }
std::string TChildProcess::Errors() const { return ReadAll(errFile_); }

// Takes the raw wait status, not an exit code: on Linux exit code 3 arrives as 768. A child ended
// by a signal is never clean.
bool EndedCleanly(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

std::string DescribeWaitStatus(int status) {
  if (WIFEXITED(status)) return "exit code " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  return "wait status " + std::to_string(status);
}

TOtherSession::TOtherSession(const std::filesystem::path& tempDir) {
  for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
    const char* value = std::getenv(name);
    // An unset variable is kept as nullopt, apart from one set to empty text, so the destructor
    // can unset the first and write back the second.
    saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
  }
  unsetenv("XDG_RUNTIME_DIR");
  setenv("TMPDIR", tempDir.c_str(), 1);
}

TOtherSession::~TOtherSession() {
  for (const auto& [name, value] : saved_) {
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
}

}  // namespace sorvik::test
