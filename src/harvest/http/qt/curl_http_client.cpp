// The page fetcher's HTTP client on libcurl: its options, the sockets and timer it asks for, the head weighed, the
// failures named.
#include "harvest/http/qt/curl_http_client.h"

#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QEventLoop>
#include <cstring>
#include <mutex>

#include "harvest/http/web_address.h"

namespace sorvik {
namespace {

// Large enough that a page comes in a few pieces, small enough to sit in the cache.
constexpr long kBufferSize = 64 * 1024;

void InitialiseCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool SameLetters(const std::string& a, const char* b) { return strncasecmp(a.c_str(), b, a.size() + 1) == 0; }

std::string Trimmed(const std::string& s) {
  const std::size_t first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

void Join(std::optional<std::string>& field, const std::string& value) {
  field = field ? *field + ", " + value : value;
}

// Whether the body of `head` ends where its connection does: neither a length nor chunks end it.
bool RunsToTheClose(const TAnswerHead& head) {
  if (head.Status == 204 || head.Status == 304 || head.HasContentLength) return false;
  if (!head.TransferEncoding) return true;
  return head.TransferEncoding->find("chunked") == std::string::npos;
}

// Whether `address` is one libcurl can fetch: an http: or https: address with a host.
bool IsFetchable(const std::string& address) {
  CURLU* url = curl_url();
  if (!url) return false;
  char* host = nullptr;
  const bool ok = curl_url_set(url, CURLUPART_URL, address.c_str(), 0) == CURLUE_OK &&
                  curl_url_get(url, CURLUPART_HOST, &host, 0) == CURLUE_OK && host && *host;
  curl_free(host);
  curl_url_cleanup(url);
  return ok;
}

// Where a TLS context keeps the client that made it, for the alerts its connections read.
int ClientIndex() {
  static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
  return index;
}

// A redirect's Location read from `base` as libcurl reads addresses, percent-encoded as every
// address is; "" when it names none. A scheme libcurl does not fetch still comes back, for the
// verdict to refuse by name.
std::string ResolvedTarget(const std::string& base, const std::string& location) {
  CURLU* url = curl_url();
  if (!url) return "";
  char* target = nullptr;
  std::string resolved;
  if (curl_url_set(url, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
      curl_url_set(url, CURLUPART_URL, PercentEncodedAddress(location).c_str(), CURLU_NON_SUPPORT_SCHEME) ==
          CURLUE_OK &&
      curl_url_get(url, CURLUPART_URL, &target, 0) == CURLUE_OK && target)
    resolved = target;
  curl_free(target);
  curl_url_cleanup(url);
  return resolved;
}

// The certificate problem OpenSSL found, in the order a user should see them (see TTransferFailure).
// A chain OpenSSL accepted that names another host is libcurl's own finding, which it reports as
// no particular error of the chain.
TTransferFailure CertificateProblem(long verifyResult) {
  switch (verifyResult) {
    case X509_V_OK:
    case X509_V_ERR_UNSPECIFIED:
      return TTransferFailure::CertificateWrongHost;
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_CERT_UNTRUSTED:
      return TTransferFailure::CertificateUntrusted;
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
      return TTransferFailure::CertificateSelfSigned;
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_CERT_NOT_YET_VALID:
      return TTransferFailure::CertificateExpired;
    case X509_V_ERR_HOSTNAME_MISMATCH:
      return TTransferFailure::CertificateWrongHost;
    case X509_V_ERR_UNABLE_TO_GET_CRL:
      return TTransferFailure::CertificateRevocationUnknown;
    default:
      return TTransferFailure::CertificateInvalid;
  }
}

}  // namespace

TCurlHttpClient::TCurlHttpClient() {
  InitialiseCurlOnce();
  multi_ = curl_multi_init();
  easy_ = curl_easy_init();
  if (!multi_ || !easy_) throw std::runtime_error("libcurl could not be started");
  curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &TCurlHttpClient::OnSocket);
  curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
  curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &TCurlHttpClient::OnTimer);
  curl_multi_setopt(multi_, CURLMOPT_TIMERDATA, this);

  timer_.setSingleShot(true);
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    if (inCall_) {
      missedTimer_ = true;
      return;
    }
    int running = 0;
    inCall_ = true;
    curl_multi_socket_action(multi_, CURL_SOCKET_TIMEOUT, 0, &running);
    inCall_ = false;
    AfterCall();
  });

  headers_ = curl_slist_append(headers_, (std::string("Accept: ") + kAccept).c_str());
  headers_ = curl_slist_append(headers_, "Accept-Encoding: identity");
  curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headers_);
  curl_easy_setopt(easy_, CURLOPT_USERAGENT, kAgent);
  curl_easy_setopt(easy_, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects are weighed by our own rule (answer_verdict), one request at a time.
  curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 0L);
  // Pages are stored as they come: nothing is expanded, and nothing asked for compressed.
  curl_easy_setopt(easy_, CURLOPT_HTTP_CONTENT_DECODING, 0L);
  // Nothing of the user's environment speaks for a request: no .netrc, and the proxy only as
  // SetProxy names it (Get sets CURLOPT_PROXY every time, which also ignores http_proxy).
  curl_easy_setopt(easy_, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_IGNORED));
  curl_easy_setopt(easy_, CURLOPT_NOPROXY, "");
  curl_easy_setopt(easy_, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
  // The proxy's answer to CONNECT is no answer of the site's: only its status is asked for.
  curl_easy_setopt(easy_, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy_, CURLOPT_BUFFERSIZE, kBufferSize);
  curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, errorText_);
  curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &TCurlHttpClient::OnHeader);
  curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &TCurlHttpClient::OnBody);
  curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(easy_, CURLOPT_CLOSESOCKETFUNCTION, &TCurlHttpClient::OnClose);
  curl_easy_setopt(easy_, CURLOPT_CLOSESOCKETDATA, this);
  curl_easy_setopt(easy_, CURLOPT_SSL_CTX_FUNCTION, &TCurlHttpClient::OnTlsContext);
  curl_easy_setopt(easy_, CURLOPT_SSL_CTX_DATA, this);
}

CURLcode TCurlHttpClient::OnTlsContext(CURL*, void* context, void* client) {
  auto* ctx = static_cast<SSL_CTX*>(context);
  SSL_CTX_set_ex_data(ctx, ClientIndex(), client);
  SSL_CTX_set_info_callback(ctx, [](const SSL* ssl, int where, int alert) {
    // The alert read, not the one we write when we close a connection ourselves.
    if ((where & SSL_CB_READ_ALERT) != SSL_CB_READ_ALERT || (alert & 0xFF) != SSL_AD_CLOSE_NOTIFY) return;
    if (auto* self = static_cast<TCurlHttpClient*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), ClientIndex())))
      self->closeNotify_ = true;
  });
  return CURLE_OK;
}

TCurlHttpClient::~TCurlHttpClient() {
  destroying_ = true;
  curl_multi_remove_handle(multi_, easy_);
  curl_easy_cleanup(easy_);
  curl_multi_cleanup(multi_);  // closes the kept connections, through OnClose
  curl_slist_free_all(headers_);
}

void TCurlHttpClient::Get() {
  ResetResponse();
  aborted_ = false;
  failure_ = nullptr;

  std::string address = PercentEncodedAddress(url_);
  const std::string scheme = AddressScheme(address);
  if (!IsWebScheme(scheme)) throw NoAnswer({TTransferFailure::UnsupportedScheme, UnsupportedSchemePhrase(scheme)});
  if (!IsFetchable(address)) throw NoAnswer({TTransferFailure::InvalidAddress, kInvalidAddressPhrase});
  const std::string proxy =
      ProxyHost().empty() ? std::string() : "http://" + ProxyHost() + ":" + std::to_string(ProxyPort());
  curl_easy_setopt(easy_, CURLOPT_PROXY, proxy.c_str());

  QEventLoop loop;
  loop_ = &loop;
  // Whatever leaves the wait, no callback finds the loop afterwards.
  struct TWaitOver {
    TCurlHttpClient& client;
    ~TWaitOver() { client.loop_ = nullptr; }
  } waitOver{*this};
  // The page's time bound counts its head too, also while nothing arrives.
  QTimer deadline;
  deadline.setSingleShot(true);
  QObject::connect(&deadline, &QTimer::timeout, &loop, [this] { Fail(std::make_exception_ptr(OutOfTime())); });
  deadline.start(PageLimits().MaxTime);

  std::optional<TNoAnswer> noAnswer;
  for (redirects_ = 0;; ++redirects_) {
    Exchange(address);
    if (Stopped()) break;
    if (verdict_.Kind != TAnswerVerdict::TKind::Follow) {
      if (const long tunnel = TunnelStatus(); !headCame_ && tunnel == 407) {
        // The proxy's own answer is the final one: it asks for a password (StatusFailure).
        // libcurl keeps the proxy's head to itself, so the phrase is the status's own.
        headCame_ = true;
        status_ = 407;
        reason_ = "Proxy Authentication Required";
      } else if (result_ != CURLE_OK) {
        noAnswer = TransportFailure(result_);
      }
      break;
    }
    // A redirect whose thrown-away body failed is still followed: its head said all it had to.
    address = verdict_.Target;
    finalUrl_ = address;
    if (!IsFetchable(address)) {
      noAnswer = TNoAnswer{TTransferFailure::InvalidAddress, kInvalidAddressPhrase};
      headCame_ = false;
      break;
    }
  }
  deadline.stop();
  Conclude(failure_, aborted_, headCame_ ? status_ : 0, reason_, noAnswer);
}

void TCurlHttpClient::Abort() {
  if (!loop_ || aborted_) return;
  aborted_ = true;
  Wake();
}

void TCurlHttpClient::Exchange(const std::string& address) {
  address_ = address;
  done_ = false;
  result_ = CURLE_OK;
  headBytes_ = 0;
  headCame_ = false;
  status_ = 0;
  reason_.clear();
  head_ = {};
  redirectBody_ = 0;
  verdict_ = {};
  errorText_[0] = '\0';
  curl_easy_setopt(easy_, CURLOPT_URL, address.c_str());
  curl_easy_setopt(easy_, CURLOPT_FRESH_CONNECT, DropStaleConnections() ? 1L : 0L);
  closeNotify_ = false;

  inCall_ = true;
  curl_multi_add_handle(multi_, easy_);
  inCall_ = false;
  AfterCall();
  while (!done_ && !Stopped()) loop_->exec();
  // libcurl takes a TLS connection that ends without its close_notify for a clean end. Anyone on
  // the way can end a connection so, and for a body that runs to the close that is the only sign
  // it was cut short.
  if (done_ && result_ == CURLE_OK && headCame_ && AddressScheme(address) == "https" && !closeNotify_ &&
      RunsToTheClose(head_))
    result_ = CURLE_PARTIAL_FILE;
  // Taken out before it is over (an abort, a failure of ours), the transfer ends and its
  // connection is closed; taken out whole, the connection stays in the cache for the next one.
  inCall_ = true;
  curl_multi_remove_handle(multi_, easy_);
  inCall_ = false;
  AfterCall();
}

bool TCurlHttpClient::DropStaleConnections() {
  bool dropped = false;
  for (const auto& [socket, watch] : sockets_) {
    pollfd readable{socket, POLLIN, 0};
    if (poll(&readable, 1, 0) == 0) continue;
    // Shut down, it is found dead and closed by libcurl itself, which owns the socket.
    shutdown(socket, SHUT_RDWR);
    dropped = true;
  }
  return dropped;
}

int TCurlHttpClient::OnSocket(CURL*, curl_socket_t socket, int what, void* client, void*) {
  static_cast<TCurlHttpClient*>(client)->Watch(socket, what);
  return 0;
}

void TCurlHttpClient::Watch(curl_socket_t socket, int what) {
  TSocketWatch& watch = sockets_[socket];
  if (!watch.Read) {
    watch.Read = std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Read);
    watch.Write = std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Write);
    QObject::connect(watch.Read.get(), &QSocketNotifier::activated, [this, socket] { Act(socket, CURL_CSELECT_IN); });
    QObject::connect(watch.Write.get(), &QSocketNotifier::activated, [this, socket] { Act(socket, CURL_CSELECT_OUT); });
  }
  watch.What = what == CURL_POLL_REMOVE ? CURL_POLL_NONE : what;
  watch.Read->setEnabled(watch.What == CURL_POLL_IN || watch.What == CURL_POLL_INOUT);
  watch.Write->setEnabled(watch.What == CURL_POLL_OUT || watch.What == CURL_POLL_INOUT);
}

int TCurlHttpClient::OnClose(void* client, curl_socket_t socket) {
  auto* self = static_cast<TCurlHttpClient*>(client);
  const auto it = self->sockets_.find(socket);
  if (it != self->sockets_.end()) {
    // The notifier that fired may be the one whose call closes the socket: it goes once its
    // signal is over.
    for (std::unique_ptr<QSocketNotifier>* notifier : {&it->second.Read, &it->second.Write}) {
      (*notifier)->setEnabled(false);
      if (self->destroying_) {
        notifier->reset();
      } else {
        notifier->release()->deleteLater();
      }
    }
    self->sockets_.erase(it);
  }
  return close(socket);
}

int TCurlHttpClient::OnTimer(CURLM*, long ms, void* client) {
  auto* self = static_cast<TCurlHttpClient*>(client);
  if (ms < 0) {
    self->timer_.stop();
  } else {
    self->timer_.start(static_cast<int>(ms));
  }
  return 0;
}

void TCurlHttpClient::Act(curl_socket_t socket, int events) {
  if (inCall_) {
    // A wait nested inside one of libcurl's callbacks: the socket is served once that call is
    // back (AfterCall switches its notifiers on again), not by a call inside the call.
    const auto it = sockets_.find(socket);
    if (it != sockets_.end()) {
      it->second.Read->setEnabled(false);
      it->second.Write->setEnabled(false);
    }
    return;
  }
  int running = 0;
  inCall_ = true;
  curl_multi_socket_action(multi_, socket, events, &running);
  inCall_ = false;
  AfterCall();
}

void TCurlHttpClient::AfterCall() {
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
    if (message->msg == CURLMSG_DONE && message->easy_handle == easy_) {
      done_ = true;
      result_ = message->data.result;
      Wake();
    }
  }
  for (auto& [socket, watch] : sockets_) {
    watch.Read->setEnabled(watch.What == CURL_POLL_IN || watch.What == CURL_POLL_INOUT);
    watch.Write->setEnabled(watch.What == CURL_POLL_OUT || watch.What == CURL_POLL_INOUT);
  }
  if (missedTimer_) {
    missedTimer_ = false;
    timer_.start(0);
  }
}

std::size_t TCurlHttpClient::OnHeader(char* data, std::size_t size, std::size_t count, void* client) {
  auto* self = static_cast<TCurlHttpClient*>(client);
  const std::size_t n = size * count;
  if (self->Stopped()) return 0;
  self->headBytes_ += n;
  if (self->headBytes_ > kMaxHeadBytes) {
    self->Fail(std::make_exception_ptr(self->NoAnswer({TTransferFailure::HeadTooLarge, HeadTooLargePhrase()})));
    return 0;
  }
  return self->TakeHeaderLine(std::string(data, n)) ? n : 0;
}

bool TCurlHttpClient::TakeHeaderLine(const std::string& line) {
  if (line.compare(0, 5, "HTTP/") == 0) {
    // "HTTP/1.1 200 OK": the reason is every byte after the code and its space, as the server sent it.
    const std::size_t code = line.find(' ');
    status_ = 0;
    reason_.clear();
    if (code != std::string::npos) {
      for (std::size_t i = code + 1; i < line.size() && i < code + 4 && line[i] >= '0' && line[i] <= '9'; ++i)
        status_ = status_ * 10 + (line[i] - '0');
      if (code + 5 <= line.size()) reason_ = line.substr(code + 5);
    }
    while (!reason_.empty() && (reason_.back() == '\n' || reason_.back() == '\r')) reason_.pop_back();
    head_ = {};
    retryAfter_.clear();
    head_.Status = status_;
    head_.Http10 = line.compare(0, 9, "HTTP/1.0 ") == 0;
    return true;
  }
  if (line == "\r\n" || line == "\n") {
    if (status_ / 100 == 1) return true;  // an interim answer: the final one follows
    EndOfHead();
    return !Stopped();
  }
  const std::size_t colon = line.find(':');
  if (colon == std::string::npos) return true;
  const std::string name = Trimmed(line.substr(0, colon));
  const std::string value = Trimmed(line.substr(colon + 1));
  if (SameLetters(name, "Content-Encoding")) Join(head_.ContentEncoding, value);
  if (SameLetters(name, "Transfer-Encoding")) Join(head_.TransferEncoding, value);
  if (SameLetters(name, "Content-Length")) head_.HasContentLength = true;
  if (SameLetters(name, "Location") && !value.empty()) head_.Target = value;
  if (SameLetters(name, "Retry-After")) retryAfter_ = value;
  return true;
}

void TCurlHttpClient::EndOfHead() {
  headCame_ = true;
  if (head_.Target) head_.Target = ResolvedTarget(address_, *head_.Target);
  verdict_ = WeighAnswer(head_, address_, redirects_);
  if (verdict_.Kind == TAnswerVerdict::TKind::Refuse) Fail(std::make_exception_ptr(NoAnswer(verdict_.Refusal)));
}

std::size_t TCurlHttpClient::OnBody(char* data, std::size_t size, std::size_t count, void* client) {
  auto* self = static_cast<TCurlHttpClient*>(client);
  const std::size_t n = size * count;
  if (self->Stopped()) return 0;
  if (!self->headCame_) return n;  // no final answer's body
  if (self->verdict_.Kind == TAnswerVerdict::TKind::Follow) {
    self->redirectBody_ += n;
    return self->redirectBody_ <= kMaxRedirectBody ? n : 0;
  }
  if (std::exception_ptr error = self->TakeBody(data, n)) {
    self->Fail(error);
    return 0;
  }
  return self->Stopped() ? 0 : n;
}

TNoAnswer TCurlHttpClient::TransportFailure(CURLcode code) const {
  const bool proxied = !ProxyHost().empty();
  if (const long tunnel = TunnelStatus(); proxied && tunnel != 0 && tunnel / 100 != 2)
    return {TTransferFailure::ProxyFailed, "Proxy refused the tunnel: " + std::to_string(tunnel)};
  switch (code) {
    case CURLE_COULDNT_RESOLVE_PROXY:
      return {TTransferFailure::ProxyUnreachable, "Proxy host not found"};
    case CURLE_COULDNT_RESOLVE_HOST:
      return {TTransferFailure::NameNotResolved, "Host not found"};
    case CURLE_COULDNT_CONNECT:
      // With a proxy set, the proxy is the only host a request connects to.
      if (proxied) return {TTransferFailure::ProxyUnreachable, "Cannot connect to the proxy"};
      return {TTransferFailure::ConnectionRefused, "Connection refused"};
    case CURLE_OPERATION_TIMEDOUT:
      return {TTransferFailure::NetworkTimeOut, "Network operation timed out"};
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
      // Once the head came, what ends before its framing says is a page cut short, whatever
      // ended it: a close too soon, a reset, a TLS end without its close_notify.
      if (headCame_) return {TTransferFailure::CutShort, "Answer cut short"};
      return {TTransferFailure::ConnectionLost, "Connection closed"};
    case CURLE_PEER_FAILED_VERIFICATION: {
      long verifyResult = X509_V_OK;
      curl_easy_getinfo(easy_, CURLINFO_SSL_VERIFYRESULT, &verifyResult);
      return {CertificateProblem(verifyResult), "Certificate not accepted"};
    }
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_USE_SSL_FAILED:
      return {TTransferFailure::TlsFailed, "TLS handshake failed"};
    case CURLE_OUT_OF_MEMORY:
      // libcurl holds a header line of at most some 100 KB: a line past that is a head past ours.
      if (!headCame_) return {TTransferFailure::HeadTooLarge, HeadTooLargePhrase()};
      return {TTransferFailure::Other, "Out of memory"};
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_HTTP_RETURNED_ERROR:
    case CURLE_RANGE_ERROR:
      return {TTransferFailure::MalformedAnswer, "Malformed answer from the server"};
    case CURLE_URL_MALFORMAT:
      return {TTransferFailure::InvalidAddress, kInvalidAddressPhrase};
    default:
      return {TTransferFailure::Other, errorText_[0] ? std::string(errorText_) : curl_easy_strerror(code)};
  }
}

long TCurlHttpClient::TunnelStatus() const {
  long status = 0;
  curl_easy_getinfo(easy_, CURLINFO_HTTP_CONNECTCODE, &status);
  return status;
}

void TCurlHttpClient::Fail(std::exception_ptr error) {
  if (!failure_) failure_ = std::move(error);
  Wake();
}

void TCurlHttpClient::Wake() {
  if (loop_) loop_->quit();
}

std::unique_ptr<THttpClient> NewHttpClient() { return std::make_unique<TCurlHttpClient>(); }

}  // namespace sorvik
