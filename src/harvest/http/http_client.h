// THttpClient: what the page fetcher needs of an HTTP client, a blocking GET into a file; the failure it raises.
#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace sorvik {

class TFileHandle;

// What ended a GET without a page. The certificate problems come in the order a user should see
// them when a certificate has several: an issuer nobody trusts makes the rest moot.
enum class TTransferFailure {
  ServerStatus,  // a final status of 400 or more: the server's own answer
  Aborted,
  NameNotResolved,
  ConnectionRefused,
  ConnectionLost,
  NetworkTimeOut,
  ProxyUnreachable,  // the proxy set in the host's settings cannot be reached: no such name, or no connection
  ProxyFailed,       // the proxy refused the tunnel to the site
  ProxyPassword,     // the proxy answered 407: it asks for a password, which we do not send
  CertificateUntrusted,
  CertificateSelfSigned,
  CertificateExpired,
  CertificateWrongHost,
  CertificateRevocationUnknown,  // the issuer's revocation list could not be had, or the issuer is unknown
  CertificateInvalid,
  TlsFailed,
  InsecureRedirect,
  UnsupportedScheme,
  InvalidAddress,
  TooManyRedirects,
  CompressedBody,
  PageTooLarge,  // past the page bounds
  PageTooLong,   // still arriving at the page's time bound: a server that trickles
  HeadTooLarge,  // an answer's status line and headers past their bound
  CutShort,      // the body did not end as its framing says: its length, its last chunk, or a clean close
  MalformedAnswer,
  Other,
};

// A GET that did not end with a page: a final status of 400 or more, an abort, a transport
// failure (no such host, connection refused, connection lost, a certificate we cannot trust, an
// address we do not fetch), or a body in a content encoding we do not expand. All but the first
// carry status 404 and a phrase that describes them; Failure() says which it was.
class EHttpException : public std::runtime_error {
 public:
  EHttpException(int statusCode, std::string reasonPhrase, TTransferFailure failure = TTransferFailure::ServerStatus,
                 std::string proxy = {});
  int StatusCode() const { return statusCode_; }
  // Code page 932 bytes: the server's phrase as ShownServerText shows it, or our own ASCII
  // description.
  const std::string& ReasonPhrase() const { return reasonPhrase_; }
  TTransferFailure Failure() const { return failure_; }
  // "host:port" of the proxy the request went to; "" for a direct one.
  const std::string& Proxy() const { return proxy_; }

 private:
  int statusCode_;
  std::string reasonPhrase_;
  TTransferFailure failure_;
  std::string proxy_;
};

// A request that ended without the server's answer: what it was, and the phrase shown for it.
struct TNoAnswer {
  TTransferFailure Failure = TTransferFailure::Other;
  std::string Phrase;
};

// The reason phrase of a GET ended by Abort().
inline constexpr const char* kAbortedPhrase = "Connection aborted on request";

// The page fetcher's two request headers. Every GET sends them and, beside what HTTP itself
// needs, only "Accept-Encoding: identity": pages are stored as they come, so none may come
// compressed. Nothing asks a cache for anything, and no cookie is sent.
inline constexpr const char* kAgent = "Mozilla/3.0 (compatible)";
inline constexpr const char* kAccept = "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*";

// How many redirects one GET follows before it gives up, on every platform's client.
inline constexpr int kMaxRedirects = 50;

// The phrase of a final answer whose body comes in a content encoding (gzip, br, ...).
std::string UnsupportedEncodingPhrase(const std::string& encoding);

// How large a page may be and how long it may keep arriving, its head (status line and headers)
// included. Real list pages are well under 1 MB and detail pages well under 100 KB, and any of
// them arrives in seconds, even over a slow line; a body past either bound is a server gone wrong
// (an endless stream, a trickle that never ends), and its GET fails as that page's failure instead
// of filling the disk or holding the run. Two minutes is some twenty times what a whole list page
// takes at modem speed, and short enough that a site trickling every page is given up (the
// fetcher counts it as a page nothing answered) within minutes. The time counts from the start of
// the request, also while nothing arrives: the silence between pieces is the fetcher's time-out
// to judge as well.
struct TPageLimits {
  std::int64_t MaxBytes = 8 * 1024 * 1024;
  std::chrono::milliseconds MaxTime = std::chrono::minutes(2);
};

// The phrases of a GET that passed one of the bounds.
std::string PageTooLargePhrase(const TPageLimits& limits);
std::string PageTooLongPhrase(const TPageLimits& limits);

// The port of a proxy setting; 0 for anything that is no port number.
int ProxyPortNumber(const std::string& port);

// One client serves every fetch of a run, on the GUI thread. Get() waits while it keeps serving
// the thread's messages, so timers, button presses and the closing of the window are handled
// while it waits; any of them may call Abort(). Each platform has its own form (NewHttpClient).
class THttpClient {
 public:
  THttpClient() = default;
  virtual ~THttpClient() = default;
  THttpClient(const THttpClient&) = delete;
  THttpClient& operator=(const THttpClient&) = delete;

  // The address of the next request, as code page 932 bytes; bytes outside printable ASCII are
  // sent percent-encoded.
  void SetURL(const std::string& url) { url_ = url; }
  const std::string& URL() const { return url_; }

  // Where the body goes, as it arrives, and nothing else; null detaches it. The client never
  // closes the file.
  void SetRcvdFile(TFileHandle* file) { file_ = file; }

  // An HTTP proxy for every request from now on; an empty host means a direct connection, which
  // also ignores any proxy the system or the environment names.
  void SetProxy(const std::string& host, const std::string& port);

  // Runs the request until the transfer is over, with the request headers above. Throws
  // EHttpException as described above, and the file's EFileError when the body cannot be written
  // (the file then holds what was written). Only http: and https: addresses are fetched,
  // redirects included, and a redirect never goes from https: down to http:; any other address
  // fails before anything is read. A final answer with a content encoding fails as it arrives.
  // What an answer means is answer_verdict's to say, the same for every platform's client.
  virtual void Get() = 0;

  // Ends the request in progress at once: its Get() throws EHttpException(404, kAbortedPhrase).
  // Does nothing when no request is in progress.
  virtual void Abort() = 0;

  // Of the last request: its final status, and the reason phrase shown for it.
  int StatusCode() const { return statusCode_; }
  const std::string& ReasonPhrase() const { return reasonPhrase_; }
  // The address the last request's answer came from, percent-encoded: its own, or the last
  // redirect's target.
  const std::string& FinalURL() const { return finalUrl_; }
  // The last final answer's Retry-After field as sent; empty when it had none.
  const std::string& RetryAfter() const { return retryAfter_; }
  // Body bytes of the current response written so far; 0 at the start of every request.
  std::int64_t RcvdCount() const { return rcvdCount_; }

  // The bounds of every request from now on.
  void SetPageLimits(const TPageLimits& limits) { limits_ = limits; }
  const TPageLimits& PageLimits() const { return limits_; }

  // Called after each piece of body data has been written to the file. It may call Abort();
  // an exception it throws ends the request and leaves Get() in its place.
  std::function<void()> OnDocData;

 protected:
  // The start of every request: no status, no phrase, no body yet.
  void ResetResponse();
  // The proxy of SetProxy: its host ("" for none) and port (0 for a port that is no number).
  const std::string& ProxyHost() const { return proxyHost_; }
  int ProxyPort() const { return proxyPort_; }
  // A request that ends without the server's answer: status 404 and our own phrase become the
  // last request's, and the exception that reports them is returned for the caller to raise.
  EHttpException NoAnswer(TNoAnswer why);
  // One piece of the body, handed on to the file, the count and OnDocData, unless it passes the
  // page's bounds (then nothing of it is written, and the GET fails). Returns what went
  // wrong, for the caller to end the request with (nothing may be thrown through the thread's
  // message loop that the wait serves); null when nothing did.
  std::exception_ptr TakeBody(const char* data, std::size_t size);
  // The failure of a request still going at its page's time bound (PageLimits().MaxTime after its
  // start), its head included: for the transports' own timers, so that a head or a body that never
  // ends fails even while no piece of it arrives and no time-out is set.
  EHttpException OutOfTime();
  // The end of a request whose wait is over. Raises, first that applies: the failure kept on the
  // way, an abort, the final status when it is no page (IsPageStatus), the transport failure
  // `noAnswer` (no such host, no connection, a body cut short). Every phrase is shown as
  // ShownServerText shows it.
  void Conclude(const std::exception_ptr& failure, bool aborted, int status, std::string reason,
                const std::optional<TNoAnswer>& noAnswer);

  std::string url_;
  TFileHandle* file_ = nullptr;
  int statusCode_ = 0;
  std::string reasonPhrase_;
  std::int64_t rcvdCount_ = 0;
  std::string finalUrl_;
  std::string retryAfter_;

 private:
  // "host:port" of the proxy set, "" for none: what a proxy's failure names.
  std::string ProxyName() const;
  // The failure of a body past the bounds; null while it is within them.
  std::exception_ptr BeyondLimits(std::size_t size);

  TPageLimits limits_;
  std::chrono::steady_clock::time_point started_;
  std::string proxyHost_;
  int proxyPort_ = 0;
};

// The client of this platform: libcurl on the Qt event loop on Linux, WinINet on Windows.
std::unique_ptr<THttpClient> NewHttpClient();

}  // namespace sorvik
