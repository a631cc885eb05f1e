// TQtHttpClient: the HTTP client over Qt's sockets on the GUI thread, waiting in a nested event loop.
#pragma once

#include <QAbstractSocket>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "harvest/http/address_parts.h"
#include "harvest/http/answer_reader.h"
#include "harvest/http/answer_verdict.h"
#include "harvest/http/http_client.h"

class QEventLoop;
class QTcpSocket;

namespace sorvik {

// The sockets, the wait and the timer; what the bytes mean is the portable units' to say
// (request_text, answer_reader, answer_verdict). One connection is kept open between requests
// to the same place.
class TQtHttpClient final : public THttpClient, private TAnswerSink {
 public:
  TQtHttpClient();
  ~TQtHttpClient() override;

  // An empty host also ignores the proxy of the environment (http_proxy) and of the system.
  void SetProxy(const std::string& host, const std::string& port) override;
  void Get() override;
  void Abort() override;

 private:
  // Where a connection leads: a kept one serves a request only to the same place.
  struct TRoute {
    std::string Scheme;
    std::string Host;
    int Port = 0;
    std::string ProxyHost;
    int ProxyPort = 0;
    bool operator==(const TRoute&) const = default;
  };

  bool OnHead(const TAnswerHead& head) override;
  bool OnBody(const char* data, std::size_t size) override;

  // One request and its answer, on the kept connection or a new one.
  void Exchange(const TAddressParts& to);
  // A new connection to `to` (through the proxy, and with TLS for https:). False when none came.
  bool Connect(const TAddressParts& to);
  bool OpenTunnel(const TAddressParts& to);
  // Sends `request` and reads its answer into reader_ until it is over or the connection is.
  void Converse(const std::string& request, TAnswerReader::TRequestKind kind);
  void OnReadable();
  void OnSocketDown(QTcpSocket* socket, QAbstractSocket::SocketError error);
  // Waits in the loop, serving the thread's events, until `done` holds.
  template <class F>
  void Wait(F done);
  void Wake();
  bool Stopped() const { return aborted_ || failure_ != nullptr; }
  void Fail(std::exception_ptr error);
  void Drop();
  TNoAnswer SocketFailure(bool connecting) const;

  std::string proxyHost_;
  int proxyPort_ = 0;
  std::unique_ptr<QTcpSocket> socket_;  // the open connection (a QSslSocket for https:), or none
  TRoute route_;                        // where socket_ leads
  bool reusable_ = false;               // its last answer was read whole and it may carry the next
  std::vector<char> buffer_;
  QEventLoop* loop_ = nullptr;  // the wait of Get(), only while it runs
  bool inGet_ = false;
  bool aborted_ = false;
  std::exception_ptr failure_;         // kept for Get() to raise: nothing is thrown through Qt's loop
  std::optional<TNoAnswer> noAnswer_;  // the transport's failure
  // The most telling problem found with the server's certificate during this request.
  std::optional<TTransferFailure> certificateProblem_;

  // Of the answer being read.
  TAnswerReader reader_;
  bool reading_ = false;  // what arrives goes to reader_
  bool feeding_ = false;  // inside OnReadable
  bool tunnel_ = false;   // the answer is the proxy's to a CONNECT
  bool extra_ = false;    // bytes came after the whole answer
  bool socketDown_ = false;
  QAbstractSocket::SocketError socketError_ = QAbstractSocket::UnknownSocketError;
  std::string socketErrorText_;
  std::string address_;  // the address asked for, percent-encoded
  int redirects_ = 0;
  std::size_t redirectBody_ = 0;  // bytes of a redirect's body thrown away
  TAnswerVerdict verdict_;
};

}  // namespace sorvik
