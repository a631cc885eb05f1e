// The CONNECT tunnel of the fixture server's proxy mode.
#include "tunnel.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string>

#include "connection.h"

namespace sorvik::fixture {
namespace {

constexpr int kIdleMs = 60 * 1000;

// The port of "localhost:N" or "127.0.0.1:N"; 0 for any other target.
int LocalPort(const std::string& target) {
  const std::size_t colon = target.rfind(':');
  const std::string host = target.substr(0, colon);
  if (host != "localhost" && host != "127.0.0.1") return 0;
  int port = 0;
  const char* first = target.data() + colon + 1;
  const char* last = target.data() + target.size();
  auto [end, ec] = std::from_chars(first, last, port);
  if (ec != std::errc() || end != last || port <= 0 || port > 65535) return 0;
  return port;
}

int ConnectLocal(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  // What the tunnel passes on goes at once, as the server's own writes do (main.cpp).
  int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// One read from `from` written whole to `to`; false at the end of either side.
bool Pass(int from, int to) {
  char buf[16 * 1024];
  ssize_t n = recv(from, buf, sizeof buf, 0);
  if (n < 0 && errno == EINTR) return true;
  if (n <= 0) return false;
  for (const char* p = buf; n > 0;) {
    const ssize_t s = send(to, p, static_cast<std::size_t>(n), MSG_NOSIGNAL);
    if (s < 0 && errno == EINTR) continue;
    if (s <= 0) return false;
    p += s;
    n -= s;
  }
  return true;
}

}  // namespace

void Tunnel(TConnection& client, const TRequest& req, TServerContext& ctx) {
  RecordProxyRequest(ctx, "CONNECT " + req.Target);
  if (ctx.TunnelStatus != 0) {
    client.Send("HTTP/1.1 " + std::to_string(ctx.TunnelStatus) +
                (ctx.TunnelStatus == 407 ? " Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"proxy\""
                                         : " Refused") +
                "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    client.FinishGracefully();
    return;
  }
  const int port = LocalPort(req.Target);
  const int server = port ? ConnectLocal(port) : -1;
  if (server < 0) {
    client.Send(port ? "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"
                     : "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    client.FinishGracefully();
    return;
  }
  if (client.Send("HTTP/1.1 200 Connection established\r\n\r\n")) {
    pollfd fds[2] = {{client.Fd(), POLLIN, 0}, {server, POLLIN, 0}};
    for (;;) {
      const int r = poll(fds, 2, kIdleMs);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) break;
      if (fds[0].revents && !Pass(client.Fd(), server)) break;
      if (fds[1].revents && !Pass(server, client.Fd())) break;
    }
  }
  close(server);
}

}  // namespace sorvik::fixture
