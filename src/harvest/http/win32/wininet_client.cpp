// The WinINet client: the worker's request and redirects, the body handed over in bounded pieces, the GUI side's wait.
//
// Who does what:
//  1. Get() checks the address, starts a worker with a TTransfer of its own and waits in
//     ServeMessagesUntil, the thread's message pump. Only the GUI thread touches the file, the counters and
//     OnDocData.
//  2. The worker opens a session of its own (proxy or direct), sends the request, follows
//     redirects itself, and reads the body as it arrives. What it read waits in the transfer's
//     queue of pieces for the GUI thread, which learns of it by one posted notice; the worker
//     stops reading while two pieces' worth waits, so memory stays flat however fast the server
//     sends.
//  3. Abort() marks the transfer cancelled and closes the request handle under the worker's
//     blocking call, which ends that call; the GUI thread leaves its wait at once either way and
//     never waits for the worker. A cancelled worker delivers nothing more, posts nothing more,
//     closes what is left of its handles and ends; the transfer goes with its last owner.
#include "harvest/http/win32/wininet_client.h"

#include <wininet.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "harvest/http/answer_verdict.h"
#include "harvest/http/web_address.h"
#include "support/platform/win32/message_pump.h"

namespace sorvik {

// What the GUI thread and one worker share; every field below the mutex is guarded by it.
struct TTransfer {
  std::string url;  // percent-encoded
  std::string proxy;
  HWND notices = nullptr;

  std::mutex mutex;
  std::condition_variable room;  // the worker waits here while the GUI thread is behind
  std::deque<std::vector<char>> pieces;
  std::size_t waiting = 0;    // bytes in `pieces`
  bool noticePosted = false;  // a notice is on its way; the GUI thread takes everything when it comes
  // Data delivered since the last notice, and since when.
  bool unnoticed = false;
  std::chrono::steady_clock::time_point unnoticedSince;
  bool cancelled = false;
  HINTERNET blockedOn = nullptr;  // the request handle while the worker is inside a call on it
  bool requestClosed = false;     // the GUI thread closed it to end that call
  // The worker's last word, after its last piece: the final response, or a transport failure.
  bool ended = false;
  int status = 0;
  std::string reason;
  std::string finalUrl;    // the last address asked for, redirects followed
  std::string retryAfter;  // the final answer's Retry-After as sent
  bool failed = false;
  TNoAnswer failure;
};

namespace {

constexpr UINT kNotice = WM_APP + 1;
constexpr char kNoticeClass[] = "SorvikHttpNotices";

// WinINet hands out a few KB per read; what arrives while the GUI thread is busy joins the last
// piece waiting, so a fast transfer costs one write and one progress text per 64 KB, and a slow
// one still shows every piece as it comes. At most two pieces' worth waits: memory stays flat
// however large the page.
constexpr DWORD kReadSize = 16 * 1024;
constexpr std::size_t kPieceSize = 64 * 1024;
constexpr std::size_t kBytesAhead = 2 * kPieceSize;
// A read that took this long waited for the network; data this old is told to the GUI thread.
constexpr auto kWaited = std::chrono::milliseconds(1);
constexpr auto kLongestUntold = std::chrono::milliseconds(5);

// The cache is neither read nor written, no cookie is sent or kept, no log-on dialog or
// automatic answer to an authentication request, no redirect followed behind our back.
constexpr DWORD kRequestFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_COOKIES |
                                INTERNET_FLAG_NO_UI | INTERNET_FLAG_NO_AUTH | INTERNET_FLAG_NO_AUTO_REDIRECT;

// WinINet's failures as the fetcher tells them, with our own wording for the status bar, so that
// it reads the same on any Windows. With a proxy set, the proxy is the only host WinINet looks up
// and connects to, so a name it cannot find or a connection it cannot make is the proxy's.
TNoAnswer FailureOf(DWORD error, const std::string& host, bool proxied = false) {
  if (proxied && (error == ERROR_INTERNET_NAME_NOT_RESOLVED || error == ERROR_INTERNET_CANNOT_CONNECT))
    return {TTransferFailure::ProxyUnreachable, "Cannot connect to the proxy"};
  switch (error) {
    case ERROR_INTERNET_NAME_NOT_RESOLVED:
      return {TTransferFailure::NameNotResolved, "Host " + host + " not found"};
    case ERROR_INTERNET_CANNOT_CONNECT:
      return {TTransferFailure::ConnectionRefused, "Connection refused"};
    case ERROR_INTERNET_CONNECTION_ABORTED:
      return {TTransferFailure::ConnectionLost, "Connection closed"};
    case ERROR_INTERNET_CONNECTION_RESET:
      return {TTransferFailure::ConnectionLost, "Connection reset"};
    case ERROR_INTERNET_TIMEOUT:
      return {TTransferFailure::NetworkTimeOut, "Network operation timed out"};
    case ERROR_INTERNET_INVALID_URL:
      return {TTransferFailure::InvalidAddress, kInvalidAddressPhrase};
    case ERROR_HTTP_INVALID_SERVER_RESPONSE:
    case ERROR_HTTP_INVALID_HEADER:
      return {TTransferFailure::MalformedAnswer, "Invalid server response"};
    case ERROR_INTERNET_INVALID_CA:
      return {TTransferFailure::CertificateUntrusted, "TLS handshake failed"};
    case ERROR_INTERNET_SEC_CERT_DATE_INVALID:
      return {TTransferFailure::CertificateExpired, "TLS handshake failed"};
    case ERROR_INTERNET_SEC_CERT_CN_INVALID:
      return {TTransferFailure::CertificateWrongHost, "TLS handshake failed"};
    case ERROR_INTERNET_SEC_CERT_REV_FAILED:
      return {TTransferFailure::CertificateRevocationUnknown, "TLS handshake failed"};
    case ERROR_INTERNET_SEC_CERT_ERRORS:
    case ERROR_INTERNET_SEC_INVALID_CERT:
    case ERROR_INTERNET_SEC_CERT_REVOKED:
      return {TTransferFailure::CertificateInvalid, "TLS handshake failed"};
    case ERROR_INTERNET_SECURITY_CHANNEL_ERROR:
    case ERROR_INTERNET_CLIENT_AUTH_CERT_NEEDED:
      return {TTransferFailure::TlsFailed, "TLS handshake failed"};
    default:
      return {TTransferFailure::Other, "Network error " + std::to_string(error)};
  }
}

// What WinINet found wrong with the certificate of a request that failed for it, in the request's
// security flags (the bits Windows sets there; its SDK headers do not name them).
constexpr DWORD kCertRevocationFailed = 0x00800000;
constexpr DWORD kCertUntrusted = 0x01000000;
constexpr DWORD kCertWrongHost = 0x02000000;
constexpr DWORD kCertDateInvalid = 0x04000000;

// WinINet's error names one problem of the certificate, not always the one a user should see
// first: "certificate errors" leaves the rest to the flags. (Wine reports an issuer it does not
// know as a failed revocation check, and sets no flag.) It says only "not trusted" of a
// certificate that names itself as its issuer, which the certificate itself shows.
TNoAnswer CertificateFailureOf(HINTERNET request, DWORD error, const std::string& host, bool proxied) {
  TNoAnswer why = FailureOf(error, host, proxied);
  if (why.Failure >= TTransferFailure::CertificateUntrusted && why.Failure <= TTransferFailure::CertificateInvalid) {
    DWORD flags = 0;
    DWORD size = sizeof flags;
    if (InternetQueryOptionA(request, INTERNET_OPTION_SECURITY_FLAGS, &flags, &size)) {
      // The problems come in the order a user should see them (see TTransferFailure).
      for (const auto& [bit, problem] :
           {std::pair{kCertUntrusted, TTransferFailure::CertificateUntrusted},
            std::pair{kCertDateInvalid, TTransferFailure::CertificateExpired},
            std::pair{kCertWrongHost, TTransferFailure::CertificateWrongHost},
            std::pair{kCertRevocationFailed, TTransferFailure::CertificateRevocationUnknown}})
        if (flags & bit) why.Failure = std::min(why.Failure, problem);
    }
  }
  if (why.Failure != TTransferFailure::CertificateUntrusted) return why;
  // The A call fills the texts as narrow strings.
  INTERNET_CERTIFICATE_INFO info{};
  DWORD size = sizeof info;
  if (!InternetQueryOptionA(request, INTERNET_OPTION_SECURITY_CERTIFICATE_STRUCT, &info, &size)) return why;
  const auto* subject = reinterpret_cast<const char*>(info.lpszSubjectInfo);
  const auto* issuer = reinterpret_cast<const char*>(info.lpszIssuerInfo);
  if (subject && issuer && std::string(subject) == issuer) why.Failure = TTransferFailure::CertificateSelfSigned;
  for (LPTSTR text : {info.lpszSubjectInfo, info.lpszIssuerInfo, info.lpszProtocolName, info.lpszSignatureAlgName,
                      info.lpszEncryptionAlgName})
    if (text) LocalFree(text);
  return why;
}

// An address taken apart for InternetConnect and HttpOpenRequest.
struct TAddress {
  bool secure = false;
  std::string host;
  INTERNET_PORT port = 0;
  std::string object;  // path and query; a fragment never goes on the wire
};

bool SplitAddress(const std::string& url, TAddress& out) {
  char host[INTERNET_MAX_HOST_NAME_LENGTH + 1];
  std::vector<char> path(url.size() + 2), extra(url.size() + 2);
  URL_COMPONENTSA parts{};
  parts.dwStructSize = sizeof parts;
  parts.lpszHostName = host;
  parts.dwHostNameLength = sizeof host;
  parts.lpszUrlPath = path.data();
  parts.dwUrlPathLength = static_cast<DWORD>(path.size());
  parts.lpszExtraInfo = extra.data();
  parts.dwExtraInfoLength = static_cast<DWORD>(extra.size());
  if (!InternetCrackUrlA(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts)) return false;
  if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) return false;
  if (parts.dwHostNameLength == 0) return false;
  out.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
  out.host.assign(host, parts.dwHostNameLength);
  out.port = parts.nPort;
  out.object.assign(path.data(), parts.dwUrlPathLength);
  if (out.object.empty()) out.object = "/";
  std::string query(extra.data(), parts.dwExtraInfoLength);
  query = query.substr(0, query.find('#'));
  out.object += query;
  return true;
}

// The header as text, "" when the response has none.
std::string QueryHeader(HINTERNET request, DWORD which) {
  std::vector<char> buf(256);
  for (;;) {
    DWORD len = static_cast<DWORD>(buf.size());
    if (HttpQueryInfoA(request, which, buf.data(), &len, nullptr)) return std::string(buf.data(), len);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return "";
    buf.resize(len + 1);
  }
}

// The handles of one worker, closed in reverse order; a request handle the GUI thread closed
// to cancel a call is not closed twice.
class TWorkerHandles {
 public:
  explicit TWorkerHandles(TTransfer& t) : t_(t) {}
  ~TWorkerHandles() {
    CloseRequest();
    if (session_) InternetCloseHandle(session_);
  }
  TWorkerHandles(const TWorkerHandles&) = delete;
  TWorkerHandles& operator=(const TWorkerHandles&) = delete;

  HINTERNET session_ = nullptr;
  HINTERNET connection_ = nullptr;
  HINTERNET request_ = nullptr;

  void CloseRequest() {
    if (request_) {
      std::lock_guard<std::mutex> lock(t_.mutex);
      if (!t_.requestClosed) InternetCloseHandle(request_);
      t_.requestClosed = false;
      request_ = nullptr;
    }
    if (connection_) InternetCloseHandle(connection_);
    connection_ = nullptr;
  }

 private:
  TTransfer& t_;
};

// Tells the GUI thread there is something to take; called with the mutex held.
void Notify(TTransfer& t) {
  if (!t.noticePosted) t.noticePosted = PostMessageA(t.notices, kNotice, 0, 0) != 0;
  t.unnoticed = false;
}

// One blocking call on the request handle, which the GUI thread may close under it. False with
// `error` set when the call failed, false with error 0 when the transfer was cancelled.
template <class Call>
bool Blocking(TTransfer& t, HINTERNET request, DWORD& error, Call call) {
  {
    std::lock_guard<std::mutex> lock(t.mutex);
    error = 0;
    if (t.cancelled) return false;
    t.blockedOn = request;
  }
  const BOOL ok = call();
  const DWORD callError = ok ? 0 : GetLastError();
  std::lock_guard<std::mutex> lock(t.mutex);
  t.blockedOn = nullptr;
  if (t.cancelled) return false;
  error = callError;
  return ok;
}

// Adds what was read to the last piece waiting, or starts a new one, and tells the GUI thread
// when it should come for it: at once when the data had to be waited for (a slow server: every
// piece shows as it comes), else once a piece is full or the oldest data untold is a few
// milliseconds old. A stream that arrives faster than the GUI thread could take it piece by
// piece so costs one notice per 64 KB, not one per read: each notice is several round trips
// through the window system. False once the transfer is cancelled: nothing more is to be read.
bool Deliver(TTransfer& t, const char* data, DWORD size, bool waited) {
  std::unique_lock<std::mutex> lock(t.mutex);
  t.room.wait(lock, [&] { return t.cancelled || t.waiting < kBytesAhead; });
  if (t.cancelled) return false;
  if (t.pieces.empty() || t.pieces.back().size() + size > kPieceSize) {
    t.pieces.emplace_back();
    t.pieces.back().reserve(kPieceSize);
  }
  t.pieces.back().insert(t.pieces.back().end(), data, data + size);
  t.waiting += size;
  const auto now = std::chrono::steady_clock::now();
  if (!t.unnoticed) {
    t.unnoticed = true;
    t.unnoticedSince = now;
  }
  if (waited || t.pieces.size() > 1 || now - t.unnoticedSince >= kLongestUntold) Notify(t);
  return true;
}

void End(TTransfer& t, int status, std::string reason, bool failed, TNoAnswer why) {
  std::lock_guard<std::mutex> lock(t.mutex);
  if (t.cancelled) return;
  t.ended = true;
  t.status = status;
  t.reason = std::move(reason);
  t.failed = failed;
  t.failure = std::move(why);
  Notify(t);
}

void Failed(TTransfer& t, int status, std::string reason, TNoAnswer why) {
  End(t, status, std::move(reason), true, std::move(why));
}

// The redirect's target, resolved against the address it came from and encoded like any other.
std::string RedirectTarget(const std::string& from, const std::string& location) {
  if (location.empty()) return "";
  const std::string encoded = PercentEncodedAddress(location);
  std::vector<char> buf(from.size() + encoded.size() + 64);
  for (;;) {
    DWORD len = static_cast<DWORD>(buf.size());
    if (InternetCombineUrlA(from.c_str(), encoded.c_str(), buf.data(), &len, ICU_NO_ENCODE))
      return std::string(buf.data(), len);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return "";
    buf.resize(len + 1);
  }
}

void RunTransfer(const std::shared_ptr<TTransfer>& transfer) {
  TTransfer& t = *transfer;
  TWorkerHandles h(t);
  // Never the system's proxy: a direct session when none is set. Loopback addresses go through
  // the named proxy too, as every other address does ("<-loopback>").
  h.session_ = InternetOpenA(kAgent, t.proxy.empty() ? INTERNET_OPEN_TYPE_DIRECT : INTERNET_OPEN_TYPE_PROXY,
                             t.proxy.empty() ? nullptr : t.proxy.c_str(), t.proxy.empty() ? nullptr : "<-loopback>", 0);
  const bool proxied = !t.proxy.empty();
  if (!h.session_) return Failed(t, 0, "", FailureOf(GetLastError(), "", proxied));
  // Silence is the fetcher's own time-out to judge, and "no time-out" must mean none: WinINet's
  // own limits on sending and receiving are lifted.
  DWORD never = 0xFFFFFFFF;
  InternetSetOptionA(h.session_, INTERNET_OPTION_SEND_TIMEOUT, &never, sizeof never);
  InternetSetOptionA(h.session_, INTERNET_OPTION_RECEIVE_TIMEOUT, &never, sizeof never);

  std::string url = t.url;
  DWORD error = 0;
  for (int redirects = 0;; ++redirects) {
    TAddress address;
    if (!SplitAddress(url, address)) return Failed(t, 0, "", {TTransferFailure::InvalidAddress, kInvalidAddressPhrase});
    h.connection_ =
        InternetConnectA(h.session_, address.host.c_str(), address.port, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    if (!h.connection_) return Failed(t, 0, "", FailureOf(GetLastError(), address.host, proxied));
    h.request_ = HttpOpenRequestA(h.connection_, "GET", address.object.c_str(), "HTTP/1.1", nullptr, nullptr,
                                  kRequestFlags | (address.secure ? INTERNET_FLAG_SECURE : 0), 0);
    if (!h.request_) return Failed(t, 0, "", FailureOf(GetLastError(), address.host, proxied));
    const std::string headers = std::string("Accept: ") + kAccept + "\r\nAccept-Encoding: identity\r\n";
    HttpAddRequestHeadersA(h.request_, headers.c_str(), static_cast<DWORD>(headers.size()),
                           HTTP_ADDREQ_FLAG_ADD | HTTP_ADDREQ_FLAG_REPLACE);
    HINTERNET request = h.request_;
    if (!Blocking(t, request, error, [&] { return HttpSendRequestA(request, nullptr, 0, nullptr, 0); })) {
      if (error != 0) Failed(t, 0, "", CertificateFailureOf(request, error, address.host, proxied));
      return;
    }
    // The head weighed as every platform weighs it: a redirect followed, a compressed page refused.
    DWORD status = 0;
    DWORD len = sizeof status;
    HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &len, nullptr);
    TAnswerHead head;
    head.Status = static_cast<int>(status);
    head.Http10 = QueryHeader(request, HTTP_QUERY_VERSION) == "HTTP/1.0";
    head.HasContentLength = !QueryHeader(request, HTTP_QUERY_CONTENT_LENGTH).empty();
    if (const std::string location = QueryHeader(request, HTTP_QUERY_LOCATION); !location.empty())
      head.Target = RedirectTarget(url, location);
    if (std::string coding = QueryHeader(request, HTTP_QUERY_CONTENT_ENCODING); !coding.empty())
      head.ContentEncoding = coding;
    if (std::string coding = QueryHeader(request, HTTP_QUERY_TRANSFER_ENCODING); !coding.empty())
      head.TransferEncoding = coding;
    const TAnswerVerdict verdict = WeighAnswer(head, url, redirects);
    if (verdict.Kind == TAnswerVerdict::TKind::Refuse) return Failed(t, 0, "", verdict.Refusal);
    if (verdict.Kind == TAnswerVerdict::TKind::Page) break;
    TAddress next;
    if (!SplitAddress(verdict.Target, next))
      return Failed(t, 0, "", {TTransferFailure::InvalidAddress, kInvalidAddressPhrase});
    h.CloseRequest();
    url = verdict.Target;
    std::lock_guard<std::mutex> lock(t.mutex);
    t.finalUrl = url;
  }

  HINTERNET request = h.request_;
  DWORD status = 0;
  DWORD len = sizeof status;
  HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &len, nullptr);
  // WinINet keeps the phrase's bytes through the process's code page both ways; for code page
  // 932 text on a Japanese system, and for any byte on a Western one, they come back unchanged.
  std::string reason = QueryHeader(request, HTTP_QUERY_STATUS_TEXT);
  {
    std::string retryAfter = QueryHeader(request, HTTP_QUERY_RETRY_AFTER);
    std::lock_guard<std::mutex> lock(t.mutex);
    t.retryAfter = std::move(retryAfter);
  }
  // WinINet ends a body that the server cut short like a whole one; only the promised length
  // tells them apart. A chunked body carries no length.
  const std::string lengthText = QueryHeader(request, HTTP_QUERY_CONTENT_LENGTH);
  const bool chunked = QueryHeader(request, HTTP_QUERY_TRANSFER_ENCODING).find("chunked") != std::string::npos;
  const long long promised = lengthText.empty() || chunked ? -1 : std::strtoll(lengthText.c_str(), nullptr, 10);

  long long received = 0;
  for (;;) {
    DWORD available = 0;
    // Waits for the next data and says how much arrived, so that every piece is handed on as
    // it comes; InternetReadFile alone would wait until its buffer is full.
    const auto asked = std::chrono::steady_clock::now();
    if (!Blocking(t, request, error, [&] { return InternetQueryDataAvailable(request, &available, 0, 0); })) {
      if (error != 0) Failed(t, static_cast<int>(status), reason, FailureOf(error, "", proxied));
      return;
    }
    if (available == 0) break;
    char data[kReadSize];
    DWORD got = 0;
    if (!Blocking(t, request, error, [&] {
          return InternetReadFile(request, data, available < kReadSize ? available : kReadSize, &got);
        })) {
      if (error != 0) Failed(t, static_cast<int>(status), reason, FailureOf(error, "", proxied));
      return;
    }
    if (got == 0) break;
    received += got;
    if (!Deliver(t, data, got, std::chrono::steady_clock::now() - asked >= kWaited)) return;
  }
  if (promised >= 0 && received < promised)
    return Failed(t, static_cast<int>(status), reason, {TTransferFailure::CutShort, "Answer cut short"});
  End(t, static_cast<int>(status), reason, false, {});
}

// Ends the worker's part: it delivers and posts nothing more, and its blocking call, if any,
// is ended by closing the handle it runs on. The handle is closed under the mutex, so the worker
// cannot close it a second time, nor close the session first and let a later request reuse the
// handle's value before this close. WinINet returns from such a close at once; Wine even leaves
// the call running until its data comes, which no one waits for.
void Cancel(TTransfer& t) {
  std::lock_guard<std::mutex> lock(t.mutex);
  t.cancelled = true;
  if (t.blockedOn) {
    InternetCloseHandle(t.blockedOn);
    t.blockedOn = nullptr;
    t.requestClosed = true;
  }
  t.pieces.clear();
  t.waiting = 0;
  t.room.notify_all();
}

ATOM NoticeClass(WNDPROC proc) {
  static const ATOM atom = [proc] {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kNoticeClass;
    return RegisterClassExA(&wc);
  }();
  return atom;
}

}  // namespace

TWinInetClient::TWinInetClient() {
  if (!NoticeClass(&TWinInetClient::NoticeProc))
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "RegisterClassEx");
  notices_ =
      CreateWindowExA(0, kNoticeClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleA(nullptr), nullptr);
  if (!notices_) throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "CreateWindowEx");
  SetWindowLongPtrA(notices_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

TWinInetClient::~TWinInetClient() {
  if (transfer_) Cancel(*transfer_);
  DestroyWindow(notices_);
}

void TWinInetClient::Get() {
  ResetResponse();
  ended_ = false;
  aborted_ = false;
  failure_ = nullptr;

  const std::string scheme = AddressScheme(url_);
  if (!IsWebScheme(scheme)) throw NoAnswer({TTransferFailure::UnsupportedScheme, UnsupportedSchemePhrase(scheme)});
  auto transfer = std::make_shared<TTransfer>();
  transfer->url = PercentEncodedAddress(url_);
  TAddress address;
  if (!SplitAddress(transfer->url, address)) throw NoAnswer({TTransferFailure::InvalidAddress, kInvalidAddressPhrase});
  transfer->proxy = ProxyHost().empty() ? std::string() : ProxyHost() + ":" + std::to_string(ProxyPort());
  transfer->notices = notices_;

  transfer_ = transfer;
  try {
    std::thread([transfer] { RunTransfer(transfer); }).detach();
  } catch (...) {
    transfer_ = nullptr;
    throw;
  }
  // A WM_QUIT is a close request, which aborts the request through the window; only a thread that
  // can no longer wait for messages gives the request up here. The page's time bound counts the
  // head too, and holds while nothing arrives: WinINet reads a head whole before it returns.
  const TPumpClock::time_point deadline = TPumpClock::now() + PageLimits().MaxTime;
  if (!ServeMessagesUntil([this] { return Over(); }, deadline) && !Over()) {
    if (TPumpClock::now() >= deadline) {
      Fail(std::make_exception_ptr(OutOfTime()));
    } else {
      aborted_ = true;
    }
  }
  if (!ended_) Cancel(*transfer);
  transfer_ = nullptr;

  std::unique_lock<std::mutex> lock(transfer->mutex);
  const int status = transfer->status;
  std::string reason = transfer->reason;
  if (!transfer->finalUrl.empty()) finalUrl_ = transfer->finalUrl;
  retryAfter_ = transfer->retryAfter;
  std::optional<TNoAnswer> noAnswer;
  if (transfer->failed) noAnswer = transfer->failure;
  lock.unlock();
  Conclude(failure_, aborted_, status, std::move(reason), noAnswer);
}

void TWinInetClient::Abort() {
  if (!transfer_ || Over()) return;
  aborted_ = true;
  Cancel(*transfer_);
}

LRESULT CALLBACK TWinInetClient::NoticeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != kNotice) return DefWindowProcA(window, message, wParam, lParam);
  auto* client = reinterpret_cast<TWinInetClient*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (client) client->TakeDelivered();
  return 0;
}

void TWinInetClient::TakeDelivered() {
  const std::shared_ptr<TTransfer> t = transfer_;
  // A notice from a transfer already given up, or one that arrives after the end, finds nothing.
  while (t && !Over()) {
    std::vector<char> piece;
    {
      std::lock_guard<std::mutex> lock(t->mutex);
      t->noticePosted = false;
      t->unnoticed = false;  // whatever waits is taken now
      if (t->pieces.empty()) {
        ended_ = t->ended;
        return;
      }
      piece = std::move(t->pieces.front());
      t->pieces.pop_front();
      t->waiting -= piece.size();
      t->room.notify_one();
    }
    // Nothing may be thrown through DispatchMessage: kept for Get() to raise.
    if (std::exception_ptr error = TakeBody(piece.data(), piece.size())) {
      Fail(error);
      return;
    }
  }
}

void TWinInetClient::Fail(std::exception_ptr error) {
  if (!failure_) failure_ = std::move(error);
  if (transfer_) Cancel(*transfer_);
}

std::unique_ptr<THttpClient> NewHttpClient() { return std::make_unique<TWinInetClient>(); }

}  // namespace sorvik
