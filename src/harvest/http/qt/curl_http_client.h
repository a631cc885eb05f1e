// TCurlHttpClient: the HTTP client on libcurl's multi interface, driven from the Qt event loop of the GUI thread.
#pragma once

#include <curl/curl.h>

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "harvest/http/answer_verdict.h"
#include "harvest/http/http_client.h"

class QEventLoop;

namespace sorvik {

// libcurl speaks HTTP/1.1 and TLS, keeps the connection for the next request and tells a body cut
// short from a whole one; this class waits for it and weighs what it read (answer_verdict). One
// easy handle serves every request, so its connection stays in the multi handle's cache between
// them. libcurl asks for each socket to be watched as it needs: the two notifiers of a socket are
// made when it is first named and only switched on and off after that, and go when libcurl closes
// it. One timer serves libcurl's own time-outs. Nothing of libcurl is called from inside one of
// its callbacks: a notifier or the timer that fires meanwhile (a nested wait in OnDocData) is
// served once the call is back.
class TCurlHttpClient final : public THttpClient {
 public:
  TCurlHttpClient();
  ~TCurlHttpClient() override;

  void Get() override;
  void Abort() override;

 private:
  struct TSocketWatch {
    std::unique_ptr<QSocketNotifier> Read;
    std::unique_ptr<QSocketNotifier> Write;
    int What = CURL_POLL_NONE;  // what libcurl last asked to be watched
  };

  static int OnSocket(CURL* easy, curl_socket_t socket, int what, void* client, void* socketData);
  static int OnTimer(CURLM* multi, long ms, void* client);
  static int OnClose(void* client, curl_socket_t socket);
  static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* client);
  static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* client);
  static CURLcode OnTlsContext(CURL* easy, void* context, void* client);

  // One request of the chain: the address and, when it ends, its result.
  void Exchange(const std::string& address);
  // Between answers nothing may arrive on a kept connection: what does (a stray answer, a tail
  // after a counted body, junk) belongs to no request, and a connection holding it is never
  // used again, nor read. True when one was found so (the next request then takes a new one).
  bool DropStaleConnections();
  void Act(curl_socket_t socket, int events);
  void Watch(curl_socket_t socket, int what);
  // After a call into libcurl: the notifiers and the timer as it last asked, and the end of the
  // transfer taken when it came.
  void AfterCall();
  bool TakeHeaderLine(const std::string& line);
  void EndOfHead();
  TNoAnswer TransportFailure(CURLcode code) const;
  // The proxy's answer to this request's CONNECT; 0 when none was sent.
  long TunnelStatus() const;
  bool Stopped() const { return aborted_ || failure_ != nullptr; }
  void Fail(std::exception_ptr error);
  void Wake();

  CURLM* multi_ = nullptr;
  CURL* easy_ = nullptr;
  curl_slist* headers_ = nullptr;
  std::map<curl_socket_t, TSocketWatch> sockets_;
  QTimer timer_;
  std::optional<long> timerAsked_;  // libcurl's last wish for the timer while a call was running
  bool inCall_ = false;             // inside a call into libcurl: its callbacks run
  bool missedTimer_ = false;        // the timer fired during such a call
  bool destroying_ = false;

  QEventLoop* loop_ = nullptr;  // the wait of Get(), only while it runs
  bool aborted_ = false;
  std::exception_ptr failure_;  // kept for Get() to raise: nothing is thrown through Qt's loop
  char errorText_[CURL_ERROR_SIZE] = {};

  // Of the request in progress.
  bool done_ = false;
  CURLcode result_ = CURLE_OK;
  bool closeNotify_ = false;  // the TLS connection said it ends, as a clean end of TLS does
  std::size_t headBytes_ = 0;
  bool headCame_ = false;  // the final answer's head is whole and weighed
  int status_ = 0;
  std::string reason_;
  TAnswerHead head_;
  std::string address_;
  int redirects_ = 0;
  std::size_t redirectBody_ = 0;
  TAnswerVerdict verdict_;
};

}  // namespace sorvik
