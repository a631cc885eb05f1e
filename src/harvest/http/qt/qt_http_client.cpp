// The page fetcher's HTTP client: one GET at a time through a nested event loop, body to a file.
#include "harvest/http/qt/qt_http_client.h"

#include <QEventLoop>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <memory>
#include <optional>

#include "harvest/http/web_address.h"
#include "support/cp932.h"

namespace sorvik {
namespace {

// Small enough that memory stays flat however large the page, large enough to keep the
// per-chunk work (one write, one progress text) rare.
constexpr qint64 kChunkSize = 64 * 1024;

std::string Cp932(const QString& text) { return Utf8ToCp932(text.toUtf8().toStdString()); }

// Qt would also read file:, qrc: and other schemes; the same rules as every client's decide.
std::string SchemeOf(const QUrl& url) { return Cp932(url.scheme().toLower()); }

TTransferFailure CertificateProblem(QSslError::SslError error) {
  switch (error) {
    case QSslError::UnableToGetIssuerCertificate:
    case QSslError::UnableToGetLocalIssuerCertificate:
    case QSslError::UnableToVerifyFirstCertificate:
    case QSslError::SelfSignedCertificateInChain:
    case QSslError::CertificateUntrusted:
      return TTransferFailure::CertificateUntrusted;
    case QSslError::SelfSignedCertificate:
      return TTransferFailure::CertificateSelfSigned;
    case QSslError::CertificateNotYetValid:
    case QSslError::CertificateExpired:
      return TTransferFailure::CertificateExpired;
    case QSslError::HostNameMismatch:
      return TTransferFailure::CertificateWrongHost;
    default:
      return TTransferFailure::CertificateInvalid;
  }
}

TTransferFailure FailureOf(QNetworkReply::NetworkError error) {
  switch (error) {
    case QNetworkReply::HostNotFoundError:
      return TTransferFailure::NameNotResolved;
    case QNetworkReply::ConnectionRefusedError:
      return TTransferFailure::ConnectionRefused;
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
      return TTransferFailure::ConnectionLost;
    case QNetworkReply::TimeoutError:
      return TTransferFailure::NetworkTimeOut;
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
      return TTransferFailure::ProxyFailed;
    case QNetworkReply::SslHandshakeFailedError:
      return TTransferFailure::TlsFailed;
    case QNetworkReply::TooManyRedirectsError:
      return TTransferFailure::TooManyRedirects;
    case QNetworkReply::InsecureRedirectError:
      return TTransferFailure::InsecureRedirect;
    // A redirect to file: or the like, which Qt refuses before asking us.
    case QNetworkReply::ProtocolUnknownError:
      return TTransferFailure::UnsupportedScheme;
    default:
      return TTransferFailure::Other;
  }
}

}  // namespace

std::unique_ptr<QNetworkAccessManager> NewManager(const QNetworkProxy& proxy) {
  auto manager = std::make_unique<QNetworkAccessManager>();
  manager->setProxy(proxy);
  manager->setAutoDeleteReplies(false);
  return manager;
}

TQtHttpClient::TQtHttpClient() : manager_(NewManager(QNetworkProxy(QNetworkProxy::NoProxy))) {}

// A retired manager is let go, not destroyed: the process is ending, and destroying it would wait
// for a network thread that may be held by a hostile answer.
TQtHttpClient::~TQtHttpClient() { retired_.clear(); }

// Qt reads an answer's head in its network thread in a loop that ends only when no byte is
// waiting: a head that never ends, sent fast, keeps that thread from ever taking the abort, and
// every later request of the same manager would wait behind it. The request that met it is given
// up with its manager; the next request gets a new one, with the same proxy.
void TQtHttpClient::RetireManager() {
  const QNetworkProxy proxy = manager_->proxy();
  retired_.push_back(manager_.release());
  manager_ = NewManager(proxy);
}

void TQtHttpClient::SetProxy(const std::string& host, const std::string& port) {
  if (host.empty()) {
    // An explicit "no proxy": the manager then consults neither the system nor http_proxy.
    manager_->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    return;
  }
  const int number = ProxyPortNumber(port);
  manager_->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy,
                                   QString::fromLatin1(host.data(), static_cast<qsizetype>(host.size())),
                                   static_cast<quint16>(number)));
}

void TQtHttpClient::Get() {
  ResetResponse();
  aborted_ = false;
  headReceived_ = false;
  encodingChecked_ = false;
  failure_ = nullptr;
  certificateProblem_.reset();

  const QUrl url = QUrl::fromEncoded(QByteArray::fromStdString(PercentEncodedAddress(url_)));
  if (!IsWebScheme(SchemeOf(url)))
    throw NoAnswer({TTransferFailure::UnsupportedScheme, UnsupportedSchemePhrase(SchemeOf(url))});
  if (!url.isValid() || url.host().isEmpty()) throw NoAnswer({TTransferFailure::InvalidAddress, kInvalidAddressPhrase});

  QNetworkRequest request(url);
  request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(kAgent));
  request.setRawHeader("Accept", QByteArray(kAccept));
  // Qt would otherwise ask for gzip and deflate by itself and expand the body as it comes, which
  // a hostile page can make endless; our pages are small text and need no compression.
  request.setRawHeader("Accept-Encoding", QByteArray("identity"));
  // Each redirect is checked like the first address, and never from https down to http.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
  // A cookie a page sets must not change what the next page looks like.
  request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
  request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);

  std::unique_ptr<QNetworkReply> reply(manager_->get(request));
  // Qt's tunnel through an HTTP proxy (CONNECT, for https:) stalls at times once a bounded read
  // buffer has filled and been drained, until the time-out ends the fetch. There the body is
  // left unbounded: it is still written to the file as it comes.
  const bool tunnelled = manager_->proxy().type() != QNetworkProxy::NoProxy && SchemeOf(url) == "https";
  if (!tunnelled) reply->setReadBufferSize(kChunkSize);
  reply_ = reply.get();
  QEventLoop loop;
  loop_ = &loop;
  // The page's time bound counts its head too, also while nothing arrives.
  QTimer deadline;
  deadline.setSingleShot(true);
  QObject::connect(&deadline, &QTimer::timeout, &loop, [this] { Fail(std::make_exception_ptr(OutOfTime())); });
  deadline.start(PageLimits().MaxTime);
  QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, [this] {
    headReceived_ = true;
    CheckEncoding();
  });
  QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, [this] { DrainBody(); });
  QObject::connect(reply.get(), &QNetworkReply::redirected, &loop, [this, from = url](const QUrl& to) mutable {
    if (!IsWebScheme(SchemeOf(to))) {
      Fail(std::make_exception_ptr(
          NoAnswer({TTransferFailure::UnsupportedScheme, UnsupportedSchemePhrase(SchemeOf(to))})));
    } else if (IsInsecureRedirect(SchemeOf(from), SchemeOf(to))) {
      Fail(std::make_exception_ptr(NoAnswer({TTransferFailure::InsecureRedirect, kInsecureRedirectPhrase})));
    } else {
      from = to;
      emit reply_->redirectAllowed();
    }
  });
  // Only noted: the handshake then fails with Qt's own verdict, which nothing here overrides.
  QObject::connect(reply.get(), &QNetworkReply::sslErrors, &loop, [this](const QList<QSslError>& errors) {
    for (const QSslError& e : errors) {
      const TTransferFailure problem = CertificateProblem(e.error());
      certificateProblem_ = certificateProblem_ ? std::min(*certificateProblem_, problem) : problem;
    }
  });
  QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
  if (!reply->isFinished()) loop.exec();
  loop_ = nullptr;
  deadline.stop();
  if (!reply->isFinished() || ((aborted_ || failure_) && !headReceived_)) {
    // Given up before its head came whole: the manager's thread may still be held by it.
    reply_ = nullptr;
    QObject::disconnect(reply.get(), nullptr, nullptr, nullptr);
    reply.release();  // a child of the retired manager
    RetireManager();
    Conclude(failure_, aborted_ || !failure_, 0, std::string(), std::nullopt);
    return;
  }
  DrainBody();  // whatever arrived together with the end
  reply_ = nullptr;
  finalUrl_ = reply->url().toEncoded().toStdString();

  // A reply without a status (no connection at all) leaves none: 0 and no phrase.
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // Qt keeps the phrase's bytes as Latin-1 characters, so this gives them back unchanged.
  std::string reason =
      status.isValid()
          ? reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().toLatin1().toStdString()
          : std::string();
  std::optional<TNoAnswer> noAnswer;
  if (reply->error() != QNetworkReply::NoError) {
    TTransferFailure why = FailureOf(reply->error());
    if (why == TTransferFailure::TlsFailed && certificateProblem_) why = *certificateProblem_;
    noAnswer = TNoAnswer{why, Cp932(reply->errorString())};
  }
  Conclude(failure_, aborted_, status.isValid() ? status.toInt() : 0, std::move(reason), noAnswer);
}

void TQtHttpClient::Abort() {
  if (!reply_ || reply_->isFinished()) return;
  aborted_ = true;
  reply_->abort();
  // The wait ends now, whether or not the network thread has taken the abort yet.
  if (loop_) loop_->quit();
}

// A server may compress the body although we asked it not to. We store pages as they come, so a
// body we would have to expand first is no page: the fetch ends at once, with the reason.
void TQtHttpClient::CheckEncoding() {
  if (!reply_ || failure_ || encodingChecked_) return;
  const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  // A redirect's body is never read, and an error's is thrown away with its status.
  if (status >= 300) return;
  encodingChecked_ = true;
  const QByteArray encoding = reply_->rawHeader("Content-Encoding").trimmed().toLower();
  if (encoding.isEmpty() || encoding == "identity") return;
  Fail(std::make_exception_ptr(
      NoAnswer({TTransferFailure::CompressedBody, UnsupportedEncodingPhrase(encoding.toStdString())})));
}

void TQtHttpClient::DrainBody() {
  CheckEncoding();
  char buf[kChunkSize];
  while (reply_ && !aborted_ && !failure_) {
    const qint64 n = reply_->read(buf, sizeof buf);
    if (n <= 0) return;
    // Nothing may be thrown through Qt's event loop: kept for Get() to raise.
    if (std::exception_ptr error = TakeBody(buf, static_cast<std::size_t>(n))) {
      Fail(error);
      return;
    }
  }
}

void TQtHttpClient::Fail(std::exception_ptr error) {
  if (!failure_) failure_ = std::move(error);
  if (reply_ && !reply_->isFinished()) reply_->abort();
  if (loop_) loop_->quit();
}

std::unique_ptr<THttpClient> NewHttpClient() { return std::make_unique<TQtHttpClient>(); }

}  // namespace sorvik
