// sorvik-fixture-server: a small HTTP server on 127.0.0.1 that serves a folder and misbehaves on request.
//
//   sorvik-fixture-server [--root DIR] [--port N] [--log FILE] [--port-file LEASE]
//                         [--tls-cert CHAIN --tls-key KEY] [--keep-alive] [--connection-log FILE]
//                         [--answer-log FILE] [--tunnel-status N]
//
// DIR defaults to the current folder, N to 0 (an ephemeral port). When the socket listens, the
// server prints "PORT <n>" and a newline on stdout. FILE receives the address of every request it
// answers as a proxy, one a line (a tunnel as "CONNECT host:port"). It runs until it is killed.
// The routes and faults are listed in responder.h.
//
// With CHAIN (PEM: the server's certificate, then any it sends along) and KEY every connection
// speaks TLS. --keep-alive keeps connections open between whole answers (see responder.h), and
// the connection log gets one line for every connection accepted, so a test can count them. The
// answer log gets the path of every request once its answer has been sent whole, so a test can
// wait for that moment. --tunnel-status N answers every CONNECT with status N (a 407 with the
// header that asks for a password) and opens no tunnel.
//
// A client that cannot read our output or signal us (a Windows test under Wine, which starts a
// native program detached from itself) gives LEASE: the "PORT <n>" line is then written there
// instead, as a whole file, and the server ends once that file is gone, or after an hour should
// nobody remove it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include "connection.h"
#include "http_request.h"
#include "responder.h"
#include "tunnel.h"

namespace {

using sorvik::fixture::TServerContext;

constexpr const char* kUsage =
    "usage: sorvik-fixture-server [--root DIR] [--port N] [--log FILE] "
    "[--port-file LEASE] [--tls-cert CHAIN --tls-key KEY] [--keep-alive] [--connection-log FILE] "
    "[--answer-log FILE] [--tunnel-status N]\n";

int Usage(const char* why) {
  std::fprintf(stderr, "sorvik-fixture-server: %s\n%s", why, kUsage);
  return 2;
}

sorvik::fixture::TTlsContext tls;
std::string connectionLog;
std::mutex connectionLogMutex;

void NoteConnection() {
  if (connectionLog.empty()) return;
  std::lock_guard lock(connectionLogMutex);
  if (std::FILE* f = std::fopen(connectionLog.c_str(), "a")) {
    std::fputs("connection\n", f);
    std::fclose(f);
  }
}

// One connection, one thread, so a silent or trickling answer never holds up another client.
void Serve(int fd, TServerContext* ctx) {
  sorvik::fixture::TConnection conn(fd, tls.get());
  try {
    NoteConnection();
    // A client that connects and never finishes its request must not keep the thread forever.
    timeval tv{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    // An answer goes out in several writes (head, body pieces, chunk lines). Held back by Nagle
    // until the client's delayed acknowledgement of the first, each small answer on a kept
    // connection would cost some 40 ms; the routes that split an answer on purpose wait between
    // writes themselves.
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (!conn.Open()) return;
    std::string head;
    bool dropNext = false;
    while (sorvik::fixture::ReadRequestHead(conn, head)) {
      if (dropNext) return;
      sorvik::fixture::TRequest req;
      if (!sorvik::fixture::ParseRequest(head, req)) {
        sorvik::fixture::RespondBadRequest(conn);
        return;
      }
      if (req.Tunnel) return sorvik::fixture::Tunnel(conn, req, *ctx);
      const sorvik::fixture::TAfterAnswer after = sorvik::fixture::Respond(conn, req, *ctx);
      if (after == sorvik::fixture::TAfterAnswer::Close) return;
      dropNext = after == sorvik::fixture::TAfterAnswer::CloseAtNextRequest;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sorvik-fixture-server: %s\n", e.what());
  } catch (...) {
  }
}

// Written beside its final name and renamed, so a reader never sees half a line.
bool WriteLease(const std::string& lease, int port) {
  const std::string part = lease + ".part";
  std::FILE* f = std::fopen(part.c_str(), "w");
  if (!f) return false;
  const bool written = std::fprintf(f, "PORT %d\n", port) > 0;
  if (std::fclose(f) != 0 || !written) return false;
  return std::rename(part.c_str(), lease.c_str()) == 0;
}

void EndWithLease(std::string lease) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::hours(1);
  std::error_code ec;
  while (std::filesystem::exists(lease, ec) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::_Exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  // A client that hangs up early must cost us one failed send, not the process.
  std::signal(SIGPIPE, SIG_IGN);

  static TServerContext ctx;
  std::string root = ".";
  std::string lease;
  std::string tlsCert;
  std::string tlsKey;
  int port = 0;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      std::fputs("Serves DIR on 127.0.0.1 until killed; the routes and faults are listed in responder.h.\n", stdout);
      return 0;
    }
    if (arg == "--keep-alive") {
      ctx.KeepAlive = true;
      continue;
    }
    if (i + 1 >= argc) return Usage("missing value after an option");
    std::string_view value = argv[++i];
    if (arg == "--root") {
      root = std::string(value);
    } else if (arg == "--port") {
      auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), port);
      if (ec != std::errc() || end != value.data() + value.size() || port < 0 || port > 65535) return Usage("bad port");
    } else if (arg == "--log") {
      ctx.LogFile = std::string(value);
    } else if (arg == "--port-file") {
      lease = std::string(value);
    } else if (arg == "--tls-cert") {
      tlsCert = std::string(value);
    } else if (arg == "--tls-key") {
      tlsKey = std::string(value);
    } else if (arg == "--connection-log") {
      connectionLog = std::string(value);
    } else if (arg == "--answer-log") {
      ctx.AnswerLog = std::string(value);
    } else if (arg == "--tunnel-status") {
      auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), ctx.TunnelStatus);
      if (ec != std::errc() || end != value.data() + value.size() || ctx.TunnelStatus < 100 || ctx.TunnelStatus > 599)
        return Usage("bad tunnel status");
    } else {
      return Usage("unknown option");
    }
  }
  std::error_code ec;
  ctx.Root = std::filesystem::canonical(root, ec);
  if (ec || !std::filesystem::is_directory(ctx.Root)) return Usage("root is no folder");
  if (tlsCert.empty() != tlsKey.empty()) return Usage("--tls-cert and --tls-key go together");
  if (!tlsCert.empty()) {
    std::string why;
    tls = sorvik::fixture::NewTlsContext(tlsCert, tlsKey, why);
    if (!tls) return Usage(why.c_str());
  }

  int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0) return Usage(std::strerror(errno));
  int on = 1;
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listener, 128) != 0)
    return Usage(std::strerror(errno));
  socklen_t len = sizeof addr;
  getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
  if (lease.empty()) {
    std::printf("PORT %d\n", ntohs(addr.sin_port));
    std::fflush(stdout);
  } else {
    if (!WriteLease(lease, ntohs(addr.sin_port))) return Usage("cannot write the port file");
    std::thread(EndWithLease, lease).detach();
  }

  for (;;) {
    int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EMFILE || errno == ENFILE || errno == ENOMEM)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      continue;
    }
    try {
      std::thread(Serve, fd, &ctx).detach();
    } catch (const std::system_error&) {
      close(fd);  // no thread to be had: drop this client, keep serving the others
    }
  }
}
