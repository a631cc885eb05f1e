// Starts sorvik-fixture-server on a folder for a test or a benchmark, and stops it again.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik::fixture {

// How a server is to be started beyond its folder.
struct FixtureOptions {
  // Empty: plain HTTP. Else TLS with one of the test certificates (see make-test-certs):
  // "localhost", "expired", "other-name", "self-signed" or "stranger".
  std::string Certificate;
  // Connections stay open between whole answers, as most real servers keep them.
  bool KeepAlive = false;
  // As a proxy, every CONNECT is answered with this status and no tunnel (407: a proxy that asks
  // for a password); 0: tunnels are opened.
  int TunnelStatus = 0;
};

// One running server process, listening on an ephemeral port of 127.0.0.1. The server is killed
// by the destructor, and by the kernel should the starting thread die first. A Windows test under
// Wine starts the same native server; it then ends when the destructor removes its port file.
class FixtureServerProcess {
 public:
  // Serves `root`; proxy requests are logged to `proxyLog`, by default a fresh file in the
  // temporary folder that the destructor removes. Throws std::runtime_error when the server does
  // not report its port within ten seconds.
  explicit FixtureServerProcess(const std::filesystem::path& root, std::filesystem::path proxyLog = {},
                                FixtureOptions options = {});
  ~FixtureServerProcess();
  FixtureServerProcess(const FixtureServerProcess&) = delete;
  FixtureServerProcess& operator=(const FixtureServerProcess&) = delete;

  int Port() const { return port_; }
  // "http://127.0.0.1:<port>" ("https://localhost:<port>" with TLS: the certificates name
  // localhost, and Wine's name check takes no certificate for an address), and that followed by
  // `pathAndQuery` ("/page.html?empty=1").
  std::string Origin() const;
  std::string Url(std::string_view pathAndQuery) const;

  // The absolute addresses of the proxy requests answered so far, in order.
  std::vector<std::string> ProxyRequests() const;
  const std::filesystem::path& ProxyLogFile() const { return proxyLog_; }
  // The connections the server has accepted so far.
  int Connections() const;

  // The answers held by "?hold=NAME" (see responder.h). True once the server holds the one named
  // so (or has held it), false when it does not within `limit`. Release lets it and every later
  // answer of that name go on.
  bool WaitUntilHeld(const std::string& name, std::chrono::milliseconds limit = std::chrono::seconds(60)) const;
  void Release(const std::string& name) const;

  // The paths of the requests answered whole so far, in order (percent-decoded, without the query).
  std::vector<std::string> AnsweredRequests() const;
  // True once an answer to `path` has been sent whole; false when none is within `limit`.
  bool WaitUntilAnswered(const std::string& path, std::chrono::milliseconds limit = std::chrono::seconds(60)) const;

  // The folder of the test certificates; its ca.pem (ca.der) is the authority only tests trust.
  static std::filesystem::path TestCertificates();

  // $SORVIK_FIXTURE_SERVER, else the server built beside this library.
  static std::filesystem::path Executable();

 private:
  int pid_ = -1;                    // where the server is our child
  std::filesystem::path portFile_;  // where it is not: its lease
  int port_ = 0;
  std::filesystem::path proxyLog_;
  bool ownLog_ = false;
  bool tls_ = false;
  std::filesystem::path connectionLog_;  // removed by the destructor
  std::filesystem::path answerLog_;      // removed by the destructor
  std::filesystem::path root_;
};

// The server's arguments beyond its folders: TLS, keep-alive, the connection and answer logs. `Native`
// turns a path of ours into one the server can open.
template <class Native>
std::vector<std::string> OptionArguments(const FixtureOptions& options, const std::filesystem::path& connectionLog,
                                         const std::filesystem::path& answerLog, Native native) {
  std::vector<std::string> args{"--connection-log", native(connectionLog), "--answer-log", native(answerLog)};
  if (!options.Certificate.empty()) {
    const std::filesystem::path dir = FixtureServerProcess::TestCertificates();
    args.insert(args.end(), {"--tls-cert", native(dir / (options.Certificate + ".pem")), "--tls-key",
                             native(dir / "localhost.key")});
  }
  if (options.KeepAlive) args.push_back("--keep-alive");
  if (options.TunnelStatus != 0) args.insert(args.end(), {"--tunnel-status", std::to_string(options.TunnelStatus)});
  return args;
}

// A port of 127.0.0.1 on which nothing listens (bound, read and released), for refused connections.
int UnusedPort();

}  // namespace sorvik::fixture
