// Starts, closes and waits for the end-to-end tests' child processes on Windows.
#include "child_process.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>

#include "main_window_search.h"
#include "support/platform/win32/windows_api.h"

namespace sorvik::test {
namespace {

// Runs a child process with its output and errors sent to two files, and follows it by its process
// handle until the exit code is known. The constructor starts it, Running polls, and Wait blocks
// up to a limit and ends the child when that passes; the exit code is taken in one place, Reap,
// and kept in status_. A process_ of -1 stands for no process. TOtherSession changes the temp
// variables of this process for its own lifetime, and children started meanwhile inherit them.
std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// One argument as the C runtime splits a command line back into arguments.
std::wstring Quoted(const std::wstring& argument) {
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count as escapes only in front of a quote. A quote after one backslash gets 1 *
    // 2 + 1 = 3 of them, while before any other character they are copied as they are.
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out.push_back(c);
  }
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

HANDLE Inheritable(const std::filesystem::path& file, DWORD access, DWORD disposition) {
  // The TRUE makes the handle inheritable, without which the child could not use it as a standard
  // stream. The sharing flags let the output be read while the child still has the file open.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileW(file.wstring().c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                     disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

HANDLE Process(std::intptr_t process) { return reinterpret_cast<HANDLE>(process); }

}  // namespace

TChildProcess::TChildProcess(const std::filesystem::path& exe, const std::vector<std::string>& args,
                             const std::filesystem::path& workDir, const std::filesystem::path& outputStem)
    : outFile_(outputStem.string() + ".out"), errFile_(outputStem.string() + ".err") {
  std::wstring command = Quoted(exe.wstring());
  for (const std::string& a : args) command += L" " + Quoted(std::filesystem::path(a).wstring());
  // Reading from NUL ends at once, so a child that reads its input does not hang.
  HANDLE in = Inheritable("NUL", GENERIC_READ, OPEN_EXISTING);
  HANDLE out = Inheritable(outFile_, GENERIC_WRITE, CREATE_ALWAYS);
  HANDLE err = Inheritable(errFile_, GENERIC_WRITE, CREATE_ALWAYS);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = in;
  si.hStdOutput = out;
  si.hStdError = err;
  PROCESS_INFORMATION pi{};
  // CreateProcessW may write to the command line, so it gets the string's own buffer and not a
  // constant.
  const BOOL started = CreateProcessW(exe.wstring().c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      workDir.wstring().c_str(), &si, &pi);
  // Taken before the handles are closed, since those calls can overwrite the last error.
  const DWORD why = started ? 0 : GetLastError();
  // The child has its own copies by now, so these are closed whether or not the start succeeded.
  for (HANDLE h : {in, out, err}) {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  if (!started) throw std::runtime_error("cannot start " + exe.string() + ": error " + std::to_string(why));
  CloseHandle(pi.hThread);
  process_ = reinterpret_cast<std::intptr_t>(pi.hProcess);
  id_ = pi.dwProcessId;
}

TChildProcess::~TChildProcess() {
  if (Running()) {
    TerminateProcess(Process(process_), 1);
    // Termination is asynchronous; this waits until the process has really ended before its handle
    // is closed.
    Reap(true);
  }
  if (process_ != -1) CloseHandle(Process(process_));
}

void TChildProcess::Reap(bool block) {
  if (process_ == -1 || status_) return;
  // The exit code is read only after the handle is signalled, because a running process would
  // report STILL_ACTIVE as its code.
  if (WaitForSingleObject(Process(process_), block ? INFINITE : 0) != WAIT_OBJECT_0) return;
  DWORD code = 0;
  GetExitCodeProcess(Process(process_), &code);
  status_ = static_cast<int>(code);
}

bool TChildProcess::Running() {
  Reap(false);
  return process_ != -1 && !status_;
}

void TChildProcess::RequestClose() {
  // What a host does: WM_CLOSE to the plug-in's main window, found by its class.
  if (HWND window = FindMainWindow(id_)) PostMessageW(window, WM_CLOSE, 0, 0);
}

void TChildProcess::Kill() {
  // This does not wait for the end; a later Wait or Running picks up the exit code 1.
  if (Running()) TerminateProcess(Process(process_), 1);
}

unsigned long TChildProcess::Id() const { return id_; }

std::optional<int> TChildProcess::Wait(std::chrono::milliseconds limit) {
  if (process_ == -1) return std::nullopt;
  if (!status_ && WaitForSingleObject(Process(process_), static_cast<DWORD>(limit.count())) != WAIT_OBJECT_0) {
    // No value means the limit passed, not that the code is unknown: Reap has still stored the
    // code of the ended child.
    TerminateProcess(Process(process_), 1);
    Reap(true);
    return std::nullopt;
  }
  Reap(true);
  return status_;
}

std::string TChildProcess::Output() const { return ReadAll(outFile_); }
std::string TChildProcess::Errors() const { return ReadAll(errFile_); }

bool EndedCleanly(int status) { return status == 0; }

std::string DescribeWaitStatus(int status) { return "exit code " + std::to_string(status); }

TOtherSession::TOtherSession(const std::filesystem::path& tempDir) {
  for (const char* name : {"TMP", "TEMP"}) {
    char value[MAX_PATH + 1];
    const DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
    saved_.emplace_back(name, n > 0 && n < sizeof value ? std::optional<std::string>(value) : std::nullopt);
    SetEnvironmentVariableA(name, tempDir.string().c_str());
  }
}

TOtherSession::~TOtherSession() {
  // A null value deletes the variable, which puts back the state of one that was not set before.
  for (const auto& [name, value] : saved_) SetEnvironmentVariableA(name.c_str(), value ? value->c_str() : nullptr);
}

}  // namespace sorvik::test
