// One client connection of the fixture server, plain or over OpenSSL, and the server's TLS context.
#include "connection.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace sorvik::fixture {
namespace {

std::string OpenSslError() {
  char text[256];
  ERR_error_string_n(ERR_get_error(), text, sizeof text);
  return text;
}

}  // namespace

void TTlsDeleter::operator()(SSL_CTX* ctx) const { SSL_CTX_free(ctx); }

TTlsContext NewTlsContext(const std::string& chainFile, const std::string& keyFile, std::string& error) {
  TTlsContext ctx(SSL_CTX_new(TLS_server_method()));
  if (!ctx) {
    error = OpenSslError();
    return nullptr;
  }
  if (SSL_CTX_use_certificate_chain_file(ctx.get(), chainFile.c_str()) != 1 ||
      SSL_CTX_use_PrivateKey_file(ctx.get(), keyFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
      SSL_CTX_check_private_key(ctx.get()) != 1) {
    error = chainFile + ", " + keyFile + ": " + OpenSslError();
    return nullptr;
  }
  // A client that keeps its connection open resumes nothing: every connection the tests count is
  // a full handshake, and what the client decides about our certificate it decides every time.
  SSL_CTX_set_session_cache_mode(ctx.get(), SSL_SESS_CACHE_OFF);
  SSL_CTX_set_options(ctx.get(), SSL_OP_NO_TICKET);
  return ctx;
}

TConnection::TConnection(int fd, SSL_CTX* tls) : fd_(fd) {
  if (tls) {
    ssl_ = SSL_new(tls);
    if (ssl_) SSL_set_fd(ssl_, fd_);
  }
}

TConnection::~TConnection() {
  if (ssl_) SSL_free(ssl_);
  if (fd_ >= 0) close(fd_);
}

bool TConnection::Open() {
  if (!ssl_) return true;
  if (SSL_accept(ssl_) == 1) return true;
  ERR_clear_error();
  return false;
}

ssize_t TConnection::Recv(char* buf, std::size_t n) {
  if (!ssl_) {
    for (;;) {
      const ssize_t r = recv(fd_, buf, n, 0);
      if (r < 0 && errno == EINTR) continue;
      return r;
    }
  }
  const int r = SSL_read(ssl_, buf, static_cast<int>(n));
  if (r > 0) return r;
  const int why = SSL_get_error(ssl_, r);
  ERR_clear_error();
  return why == SSL_ERROR_ZERO_RETURN ? 0 : -1;
}

bool TConnection::Send(const char* p, std::size_t n) {
  while (n > 0) {
    ssize_t s = 0;
    if (ssl_) {
      const int w = SSL_write(ssl_, p, static_cast<int>(n));
      if (w <= 0) {
        ERR_clear_error();
        return false;
      }
      s = w;
    } else {
      s = send(fd_, p, n, MSG_NOSIGNAL);
      if (s < 0 && errno == EINTR) continue;
      if (s <= 0) return false;
    }
    p += s;
    n -= static_cast<std::size_t>(s);
  }
  return true;
}

void TConnection::FinishGracefully() {
  if (ssl_) SSL_shutdown(ssl_);
  shutdown(fd_, SHUT_WR);
  timeval tv{1, 0};
  setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  char sink[4096];
  while (recv(fd_, sink, sizeof sink, 0) > 0) {
  }
}

void TConnection::Cut() { shutdown(fd_, SHUT_RDWR); }

void TConnection::Reset() {
  linger hard{1, 0};
  setsockopt(fd_, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  close(fd_);
  fd_ = -1;
}

}  // namespace sorvik::fixture
