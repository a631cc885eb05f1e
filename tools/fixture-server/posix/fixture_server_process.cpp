// Starts and stops sorvik-fixture-server as a child process and reads the port it reports.
#include "fixture_server_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace sorvik::fixture {
namespace {

constexpr auto kStartTimeout = std::chrono::seconds(10);

// Reads the "PORT <n>" line; 0 when the server ended or stayed silent too long.
int ReadPortLine(int fd) {
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  while (line.find('\n') == std::string::npos) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return 0;
    pollfd p{fd, POLLIN, 0};
    int r = poll(&p, 1, static_cast<int>(left));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return 0;
    char buf[64];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return 0;
    line.append(buf, static_cast<std::size_t>(n));
  }
  if (line.rfind("PORT ", 0) != 0) return 0;
  return std::atoi(line.c_str() + 5);
}

}  // namespace

FixtureServerProcess::FixtureServerProcess(const std::filesystem::path& root, std::filesystem::path proxyLog,
                                           FixtureOptions options)
    : proxyLog_(std::move(proxyLog)), tls_(!options.Certificate.empty()), root_(root) {
  static std::atomic<int> serial{0};
  const std::filesystem::path name = std::filesystem::temp_directory_path() /
                                     ("sorvik-fixture-" + std::to_string(getpid()) + "-" + std::to_string(serial++));
  if (proxyLog_.empty()) {
    proxyLog_ = name.string() + ".log";
    ownLog_ = true;
  }
  connectionLog_ = name.string() + ".connections";
  answerLog_ = name.string() + ".answers";
  std::error_code ec;
  std::filesystem::remove(answerLog_, ec);
  std::filesystem::remove(proxyLog_, ec);
  std::filesystem::remove(connectionLog_, ec);

  // Everything the child needs is built before fork: after it only async-signal-safe calls.
  std::vector<std::string> args{Executable().string(), "--root", root.string(), "--log", proxyLog_.string()};
  for (std::string& arg : OptionArguments(options, connectionLog_, answerLog_, [](const auto& p) { return p.string(); }))
    args.push_back(std::move(arg));
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  argv.push_back(nullptr);
  const std::string& exe = args.front();
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe: " + std::string(std::strerror(errno)));
  const pid_t parent = getpid();
  pid_ = static_cast<int>(fork());
  if (pid_ < 0) {
    close(out[0]);
    close(out[1]);
    throw std::runtime_error("fork: " + std::string(std::strerror(errno)));
  }
  if (pid_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(127);
    dup2(out[1], STDOUT_FILENO);
    execv(argv[0], const_cast<char* const*>(argv.data()));
    _exit(127);
  }
  close(out[1]);
  port_ = ReadPortLine(out[0]);
  close(out[0]);
  if (port_ <= 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    throw std::runtime_error("the fixture server did not start: " + exe);
  }
}

FixtureServerProcess::~FixtureServerProcess() {
  kill(pid_, SIGTERM);
  while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
  std::error_code ec;
  std::filesystem::remove(connectionLog_, ec);
  std::filesystem::remove(answerLog_, ec);
  if (ownLog_) std::filesystem::remove(proxyLog_, ec);
}

std::filesystem::path FixtureServerProcess::TestCertificates() { return SORVIK_TEST_CERTS_DIR; }

int UnusedPort() {
  int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) throw std::runtime_error("socket: " + std::string(std::strerror(errno)));
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    close(s);
    throw std::runtime_error("bind: " + std::string(std::strerror(errno)));
  }
  close(s);
  return ntohs(addr.sin_port);
}

}  // namespace sorvik::fixture
