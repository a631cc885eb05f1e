// THttpClient: the page fetcher's HTTP client, a blocking GET into a file over Qt's network access.
#pragma once

#include <QNetworkAccessManager>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>

class QNetworkReply;

namespace sorvik {

// A GET that did not end with a page: a final status of 400 or more, an abort, or a transport
// failure (no such host, connection refused, connection lost, an address we do not fetch). The
// last three carry status 404 and a phrase that describes them.
class EHttpException : public std::runtime_error {
 public:
  EHttpException(int statusCode, std::string reasonPhrase);
  int StatusCode() const { return statusCode_; }
  // Code page 932 bytes: the server's phrase byte for byte, or our own ASCII description.
  const std::string& ReasonPhrase() const { return reasonPhrase_; }

 private:
  int statusCode_;
  std::string reasonPhrase_;
};

// The reason phrase of a GET ended by Abort().
inline constexpr const char* kAbortedPhrase = "Connection aborted on request";

// One client serves every fetch of a run, on the GUI thread. Get() waits in a nested event loop,
// so timers, button presses and the closing of the window are handled while it waits; any of them
// may call Abort().
class THttpClient {
 public:
  THttpClient();
  ~THttpClient();
  THttpClient(const THttpClient&) = delete;
  THttpClient& operator=(const THttpClient&) = delete;

  // The address of the next request, as code page 932 bytes; bytes outside printable ASCII are
  // sent percent-encoded.
  void SetURL(const std::string& url) { url_ = url; }
  const std::string& URL() const { return url_; }

  // Where the body goes, as it arrives, and nothing else; null detaches it. The client never
  // closes the stream.
  void SetRcvdStream(std::FILE* stream) { stream_ = stream; }

  // An HTTP proxy for every request from now on; an empty host means a direct connection, which
  // also ignores any proxy the system or the environment (http_proxy) names.
  void SetProxy(const std::string& host, const std::string& port);

  // Runs the request until the transfer is over. Throws EHttpException as described above, and
  // std::system_error when the body cannot be written (the stream then holds what was written).
  // Only http: and https: addresses are fetched; any other scheme fails before anything is read.
  void Get();

  // Ends the request in progress: its Get() throws EHttpException(404, kAbortedPhrase). Does
  // nothing when no request is in progress.
  void Abort();

  // Of the last request: its final status, and the reason phrase shown for it.
  int StatusCode() const { return statusCode_; }
  const std::string& ReasonPhrase() const { return reasonPhrase_; }
  // Body bytes of the current response written so far; 0 at the start of every request.
  std::int64_t RcvdCount() const { return rcvdCount_; }

  // Called after each piece of body data has been written to the stream. It may call Abort();
  // an exception it throws ends the request and leaves Get() in its place.
  std::function<void()> OnDocData;

 private:
  void DrainBody();
  void Fail(std::exception_ptr error);

  QNetworkAccessManager manager_;
  std::string url_;
  std::FILE* stream_ = nullptr;
  QNetworkReply* reply_ = nullptr;  // only while Get() runs
  bool aborted_ = false;
  std::exception_ptr failure_;
  int statusCode_ = 0;
  std::string reasonPhrase_;
  std::int64_t rcvdCount_ = 0;
};

}  // namespace sorvik
