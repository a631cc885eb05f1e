// Starts the native sorvik-fixture-server from a Windows test under Wine, and stops it again.
//
// Wine starts a native program detached: no process handle, no pipes, not even a parent. So the
// server is told its folders as native paths, reports its port in a lease file instead of on its
// output, and ends when that file is removed.
#include "fixture_server_process.h"

// winsock2.h must come before windows.h.
// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace sorvik::fixture {
namespace {

constexpr auto kStartTimeout = std::chrono::seconds(10);

// Wine's own conversions between its drive paths and native ones, exported by its kernel32.
template <class Fn>
Fn WineExport(const char* name) {
  auto fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), name)));
  if (!fn) throw std::runtime_error("the fixture server is a native program: this test runs only under Wine");
  return fn;
}

std::string NativePath(const std::filesystem::path& path) {
  using ToUnix = char*(CDECL*)(LPCWSTR);
  static const ToUnix toUnix = WineExport<ToUnix>("wine_get_unix_file_name");
  char* native = toUnix(std::filesystem::absolute(path).wstring().c_str());
  if (!native) throw std::runtime_error("no native path for " + path.string());
  std::string out(native);
  HeapFree(GetProcessHeap(), 0, native);
  return out;
}

std::wstring DrivePath(const std::string& nativePath) {
  using ToDos = WCHAR*(CDECL*)(LPCSTR);
  static const ToDos toDos = WineExport<ToDos>("wine_get_dos_file_name");
  WCHAR* dos = toDos(nativePath.c_str());
  if (!dos) throw std::runtime_error("no drive path for " + nativePath);
  std::wstring out(dos);
  HeapFree(GetProcessHeap(), 0, dos);
  return out;
}

std::wstring Quoted(const std::string& text) {
  std::wstring out = L"\"";
  for (char c : text) out += static_cast<wchar_t>(static_cast<unsigned char>(c));
  return out + L"\"";
}

// The "PORT <n>" line of the lease; 0 when the server did not write it in time.
int ReadLease(const std::filesystem::path& lease) {
  const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream in(lease);
    std::string word;
    int port = 0;
    if (in >> word >> port && word == "PORT") return port;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return 0;
}

void StartWinsock() {
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  if (!started) throw std::runtime_error("WSAStartup failed");
}

}  // namespace

FixtureServerProcess::FixtureServerProcess(const std::filesystem::path& root, std::filesystem::path proxyLog,
                                           FixtureOptions options)
    : proxyLog_(std::move(proxyLog)), tls_(!options.Certificate.empty()), root_(root) {
  static std::atomic<int> serial{0};
  const std::string name = "sorvik-fixture-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(serial++);
  if (proxyLog_.empty()) {
    proxyLog_ = std::filesystem::temp_directory_path() / (name + ".log");
    ownLog_ = true;
  }
  portFile_ = std::filesystem::temp_directory_path() / (name + ".port");
  connectionLog_ = std::filesystem::temp_directory_path() / (name + ".connections");
  answerLog_ = std::filesystem::temp_directory_path() / (name + ".answers");
  std::error_code ec;
  std::filesystem::remove(answerLog_, ec);
  std::filesystem::remove(proxyLog_, ec);
  std::filesystem::remove(portFile_, ec);
  std::filesystem::remove(connectionLog_, ec);

  const std::string exe = Executable().string();
  std::wstring command = Quoted(exe) + L" --root " + Quoted(NativePath(root)) + L" --log " +
                         Quoted(NativePath(proxyLog_)) + L" --port-file " + Quoted(NativePath(portFile_));
  for (const std::string& arg : OptionArguments(options, connectionLog_, answerLog_, NativePath)) command += L" " + Quoted(arg);
  const std::wstring program = DrivePath(exe);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    throw std::runtime_error("the fixture server did not start: " + exe);
  port_ = ReadLease(portFile_);
  if (port_ <= 0) throw std::runtime_error("the fixture server reported no port: " + exe);
}

FixtureServerProcess::~FixtureServerProcess() {
  std::error_code ec;
  std::filesystem::remove(portFile_, ec);
  std::filesystem::remove(connectionLog_, ec);
  std::filesystem::remove(answerLog_, ec);
  if (ownLog_) std::filesystem::remove(proxyLog_, ec);
}

// Made by the native build beside its server.
std::filesystem::path FixtureServerProcess::TestCertificates() { return DrivePath(SORVIK_TEST_CERTS_DIR); }

int UnusedPort() {
  StartWinsock();
  SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
  if (s == INVALID_SOCKET) throw std::runtime_error("socket failed");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int len = sizeof addr;
  if (bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    closesocket(s);
    throw std::runtime_error("bind failed");
  }
  closesocket(s);
  return ntohs(addr.sin_port);
}

}  // namespace sorvik::fixture
