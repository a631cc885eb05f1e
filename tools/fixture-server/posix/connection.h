// TConnection: one accepted client socket, in the clear or inside TLS, as the responder reads and writes it.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <string>

typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_st SSL;

namespace sorvik::fixture {

// The server's side of TLS: one certificate (with the chain it sends) and its key, for every
// connection. Made once at start-up; null when the server speaks plain HTTP.
struct TTlsDeleter {
  void operator()(SSL_CTX* ctx) const;
};
using TTlsContext = std::unique_ptr<SSL_CTX, TTlsDeleter>;

// Reads the PEM chain (the server's certificate first) and its key; null with `error` set when
// either cannot be used.
TTlsContext NewTlsContext(const std::string& chainFile, const std::string& keyFile, std::string& error);

class TConnection {
 public:
  // Takes the socket; `tls` null means plain HTTP.
  TConnection(int fd, SSL_CTX* tls);
  ~TConnection();
  TConnection(const TConnection&) = delete;
  TConnection& operator=(const TConnection&) = delete;

  // The TLS handshake (nothing to do in the clear). False when the client gave up on it, which a
  // client that does not trust our certificate does.
  bool Open();

  // As recv(2): the bytes read, 0 at the end, below 0 on a failure or the read time-out.
  ssize_t Recv(char* buf, std::size_t n);
  bool Send(const char* p, std::size_t n);
  bool Send(const std::string& s) { return Send(s.data(), s.size()); }

  // After the last byte: the end told to the client, which may read everything before the socket goes.
  void FinishGracefully();
  // Cut off: no proper end, as a connection lost in the middle of a body.
  void Cut();
  // Ended with a reset (RST): what the client has not read yet is lost with it.
  void Reset();

  int Fd() const { return fd_; }

 private:
  int fd_;
  SSL* ssl_ = nullptr;
};

}  // namespace sorvik::fixture
