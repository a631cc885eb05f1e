// A second process of this test program, through CreateProcess.
#include "child_process.h"

#include <stdexcept>
#include <vector>

#include "support/platform/win32/windows_api.h"

namespace sorvik::test {

// The setting reaches the second process through this one's environment, which it inherits because
// CreateProcessW gets no block of its own. The call blocks until that process ends.
int RunThisProgram(const std::string& testName, const std::string& name, const std::string& value) {
  // Room for the longest path Windows allows, so the name is not cut short.
  std::vector<wchar_t> exe(32768);
  GetModuleFileNameW(nullptr, exe.data(), static_cast<DWORD>(exe.size()));
  std::wstring command =
      L"\"" + std::wstring(exe.data()) + L"\" --gtest_filter=" + std::wstring(testName.begin(), testName.end());
  const std::wstring wideName(name.begin(), name.end()), wideValue(value.begin(), value.end());
  SetEnvironmentVariableW(wideName.c_str(), wideValue.c_str());
  // The second process reports by its exit code alone; its own test report would only confuse.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  // The handle is inheritable, which together with the TRUE given to CreateProcessW lets the child
  // use it.
  HANDLE nul = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                           OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = startup.hStdOutput = startup.hStdError = nul;
  PROCESS_INFORMATION process{};
  const BOOL started =
      CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
  CloseHandle(nul);
  // The child has its own copy by now. Removing the variable before the throw keeps it from later
  // tests even when the start failed.
  SetEnvironmentVariableW(wideName.c_str(), nullptr);
  if (!started) throw std::runtime_error("cannot start " + testName);
  WaitForSingleObject(process.hProcess, INFINITE);
  // Stays 1, a failure, if the exit code cannot be fetched.
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(code);
}

}  // namespace sorvik::test
