// The page fetcher's HTTP client on Qt's sockets: connect, tunnel, TLS, send, read in large pieces, wait.
#include "harvest/http/qt/qt_http_client.h"

#include <QEventLoop>
#include <QNetworkProxy>
#include <QSslError>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>

#include "harvest/http/request_text.h"
#include "harvest/http/web_address.h"
#include "support/cp932.h"

namespace sorvik {
namespace {

// Large enough that a page comes in a few reads, small enough to sit in the cache.
constexpr std::size_t kChunkSize = 64 * 1024;

std::string Cp932(const QString& text) { return Utf8ToCp932(text.toUtf8().toStdString()); }

QString Latin1(const std::string& text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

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

}  // namespace

TQtHttpClient::TQtHttpClient() : buffer_(kChunkSize) {}

TQtHttpClient::~TQtHttpClient() { Drop(); }

void TQtHttpClient::SetProxy(const std::string& host, const std::string& port) {
  proxyHost_ = host;
  proxyPort_ = host.empty() ? 0 : ProxyPortNumber(port);
}

void TQtHttpClient::Get() {
  ResetResponse();
  aborted_ = false;
  failure_ = nullptr;
  noAnswer_.reset();
  certificateProblem_.reset();

  std::string address = PercentEncodedAddress(url_);
  const std::string scheme = AddressScheme(address);
  if (!IsWebScheme(scheme)) throw NoAnswer({TTransferFailure::UnsupportedScheme, UnsupportedSchemePhrase(scheme)});
  std::optional<TAddressParts> parts = SplitAddress(address);
  if (!parts) throw NoAnswer({TTransferFailure::InvalidAddress, kInvalidAddressPhrase});

  QEventLoop loop;
  loop_ = &loop;
  inGet_ = true;
  // Whatever leaves the wait, no signal finds the loop or an abort finds a request afterwards.
  struct TWaitOver {
    TQtHttpClient& client;
    ~TWaitOver() {
      client.loop_ = nullptr;
      client.inGet_ = false;
    }
  } waitOver{*this};
  // The page's time bound counts its head too, also while nothing arrives.
  QTimer deadline;
  deadline.setSingleShot(true);
  QObject::connect(&deadline, &QTimer::timeout, &loop, [this] { Fail(std::make_exception_ptr(OutOfTime())); });
  deadline.start(PageLimits().MaxTime);

  for (redirects_ = 0;; ++redirects_) {
    address_ = address;
    Exchange(*parts);
    if (Stopped() || noAnswer_ || verdict_.Kind != TAnswerVerdict::TKind::Follow) break;
    address = verdict_.Target;
    finalUrl_ = address;
    parts = SplitAddress(address);  // the verdict has checked it
  }
  deadline.stop();

  const bool headCame = reader_.HeadCame();
  Conclude(failure_, aborted_, headCame ? reader_.Head().Status : 0, headCame ? reader_.Head().Reason : std::string(),
           noAnswer_);
}

void TQtHttpClient::Abort() {
  if (!inGet_ || aborted_) return;
  aborted_ = true;
  // Qt lets a socket be aborted from inside its own signals; it is deleted once the wait is over.
  if (socket_) socket_->abort();
  Wake();
}

void TQtHttpClient::Exchange(const TAddressParts& to) {
  const TRoute route{to.Scheme, to.Host, to.Port, proxyHost_, proxyPort_};
  // A kept connection serves only while it is open, leads to the same place and holds no stray byte.
  bool kept = socket_ && reusable_ && route_ == route && !socketDown_ &&
              socket_->state() == QAbstractSocket::ConnectedState && socket_->bytesAvailable() == 0;
  if (!kept) Drop();
  reusable_ = false;
  const bool toProxy = !proxyHost_.empty() && to.Scheme == "http";
  for (bool sentAgain = false;; sentAgain = true) {
    reader_ = TAnswerReader();
    verdict_ = TAnswerVerdict();
    if (!socket_) {
      route_ = route;
      if (!Connect(to)) {
        reader_ = TAnswerReader();  // not the proxy's answer to the tunnel
        break;
      }
    }
    Converse(GetRequestText(to, toProxy), TAnswerReader::TRequestKind::Get);
    if (!Stopped() && SendOnceMore(kept, reader_, sentAgain)) {
      Drop();
      kept = false;
      continue;
    }
    break;
  }
  // A redirect whose thrown-away body fails is still followed: its head said all it had to.
  const bool followed = verdict_.Kind == TAnswerVerdict::TKind::Follow;
  if (!Stopped() && !noAnswer_ && !followed && reader_.State() == TAnswerReader::TState::Failed) {
    // A connection that failed before the answer's first byte says why itself, unless it only closed.
    const bool socketSays = !reader_.Began() && socketDown_ && socketError_ != QAbstractSocket::RemoteHostClosedError;
    noAnswer_ = socketSays ? SocketFailure(false) : reader_.Failure();
  }
  if (Stopped() || !reader_.MayKeepConnection() || extra_ || socketDown_) {
    Drop();
  } else {
    reusable_ = true;
  }
}

bool TQtHttpClient::Connect(const TAddressParts& to) {
  const bool tls = to.Scheme == "https";
  const bool proxied = !proxyHost_.empty();
  socket_ = tls ? std::make_unique<QSslSocket>() : std::make_unique<QTcpSocket>();
  socketDown_ = false;
  socketError_ = QAbstractSocket::UnknownSocketError;
  socketErrorText_.clear();
  QTcpSocket* const socket = socket_.get();
  // Never a proxy of Qt's choosing: none unless one is set, and that one spoken to by us.
  socket->setProxy(QNetworkProxy::NoProxy);
  QObject::connect(socket, &QTcpSocket::connected, socket, [this] { Wake(); });
  QObject::connect(socket, &QTcpSocket::readyRead, socket, [this] { OnReadable(); });
  QObject::connect(socket, &QTcpSocket::errorOccurred, socket,
                   [this, socket](QAbstractSocket::SocketError error) { OnSocketDown(socket, error); });
  QObject::connect(socket, &QTcpSocket::disconnected, socket,
                   [this, socket] { OnSocketDown(socket, QAbstractSocket::RemoteHostClosedError); });
  if (tls) {
    auto* const ssl = static_cast<QSslSocket*>(socket);
    QObject::connect(ssl, &QSslSocket::encrypted, ssl, [this] { Wake(); });
    // Only noted: the handshake then fails with Qt's own verdict, which nothing here overrides.
    QObject::connect(ssl, &QSslSocket::sslErrors, ssl, [this](const QList<QSslError>& errors) {
      for (const QSslError& e : errors) {
        const TTransferFailure problem = CertificateProblem(e.error());
        certificateProblem_ = certificateProblem_ ? std::min(*certificateProblem_, problem) : problem;
      }
    });
  }

  socket->connectToHost(Latin1(proxied ? proxyHost_ : to.Host), static_cast<quint16>(proxied ? proxyPort_ : to.Port));
  Wait([&] { return Stopped() || socketDown_ || socket->state() == QAbstractSocket::ConnectedState; });
  if (Stopped()) return false;
  if (socketDown_) {
    noAnswer_ = SocketFailure(true);
    return false;
  }
  if (!tls) return true;
  if (proxied && !OpenTunnel(to)) return false;
  auto* const ssl = static_cast<QSslSocket*>(socket);
  ssl->setPeerVerifyName(Latin1(to.Host));
  ssl->startClientEncryption();
  Wait([&] { return Stopped() || socketDown_ || ssl->isEncrypted(); });
  if (Stopped()) return false;
  if (socketDown_) {
    TNoAnswer why = SocketFailure(false);
    why.Failure = certificateProblem_ ? *certificateProblem_ : TTransferFailure::TlsFailed;
    noAnswer_ = why;
    return false;
  }
  return true;
}

bool TQtHttpClient::OpenTunnel(const TAddressParts& to) {
  tunnel_ = true;
  Converse(ConnectRequestText(to), TAnswerReader::TRequestKind::Connect);
  tunnel_ = false;
  if (Stopped()) return false;
  if (reader_.State() == TAnswerReader::TState::Done && !extra_ && reader_.Head().Status / 100 == 2) return true;
  std::string why = "Proxy refused the tunnel";
  if (reader_.State() != TAnswerReader::TState::Head && reader_.State() != TAnswerReader::TState::Failed)
    why += ": " + std::to_string(reader_.Head().Status) + " " + reader_.Head().Reason;
  noAnswer_ = TNoAnswer{TTransferFailure::ProxyFailed, why};
  return false;
}

void TQtHttpClient::Converse(const std::string& request, TAnswerReader::TRequestKind kind) {
  reader_ = TAnswerReader(kind);
  verdict_ = TAnswerVerdict();
  extra_ = false;
  socket_->write(request.data(), static_cast<qint64>(request.size()));
  redirectBody_ = 0;
  reading_ = true;
  Wait([&] { return Stopped() || reader_.Over() || socketDown_; });
  reading_ = false;
  if (Stopped() || reader_.Over()) return;
  // The connection is gone: what it held is read first, then the close ends the body or cuts it short.
  reading_ = true;
  OnReadable();
  reading_ = false;
  if (Stopped() || reader_.Over()) return;
  reader_.Close();
}

void TQtHttpClient::OnReadable() {
  if (!reading_ || feeding_ || !socket_) return;
  feeding_ = true;
  while (!Stopped() && !reader_.Over()) {
    const qint64 n = socket_->read(buffer_.data(), static_cast<qint64>(buffer_.size()));
    if (n <= 0) break;
    const std::size_t used = reader_.Feed(buffer_.data(), static_cast<std::size_t>(n), *this);
    if (used < static_cast<std::size_t>(n)) extra_ = true;
  }
  feeding_ = false;
  // An answer we cannot read ends here: nothing more of it is taken in while the wait unwinds.
  if (reader_.State() == TAnswerReader::TState::Failed && socket_) socket_->abort();
  if (Stopped() || reader_.Over()) Wake();
}

void TQtHttpClient::OnSocketDown(QTcpSocket* socket, QAbstractSocket::SocketError error) {
  if (socket != socket_.get() || socketDown_) return;
  socketDown_ = true;
  socketError_ = error;
  socketErrorText_ = Cp932(socket->errorString());
  Wake();
}

bool TQtHttpClient::OnHead(const TAnswerHead& head) {
  if (tunnel_) return head.Status / 100 == 2;
  verdict_ = WeighAnswer(head, address_, redirects_);
  // A redirect's body is read only to keep its connection; one that runs to the close is not.
  if (verdict_.Kind == TAnswerVerdict::TKind::Follow) return reader_.KeepsConnectionAfterBody();
  if (verdict_.Kind != TAnswerVerdict::TKind::Refuse) return true;
  Fail(std::make_exception_ptr(NoAnswer(verdict_.Refusal)));
  return false;
}

bool TQtHttpClient::OnBody(const char* data, std::size_t size) {
  // A refused tunnel's body and a redirect's are no page.
  if (tunnel_) return true;
  if (verdict_.Kind == TAnswerVerdict::TKind::Follow) {
    redirectBody_ += size;
    return redirectBody_ <= kMaxRedirectBody;
  }
  if (std::exception_ptr error = TakeBody(data, size)) {
    Fail(error);
    return false;
  }
  return !Stopped();
}

template <class F>
void TQtHttpClient::Wait(F done) {
  while (!done()) loop_->exec();
}

void TQtHttpClient::Wake() {
  if (loop_) loop_->quit();
}

void TQtHttpClient::Fail(std::exception_ptr error) {
  if (!failure_) failure_ = std::move(error);
  if (socket_) socket_->abort();
  Wake();
}

void TQtHttpClient::Drop() {
  if (!socket_) return;
  std::unique_ptr<QTcpSocket> socket = std::move(socket_);
  QObject::disconnect(socket.get(), nullptr, socket.get(), nullptr);
  socket->abort();
  socketDown_ = false;
}

TNoAnswer TQtHttpClient::SocketFailure(bool connecting) const {
  TTransferFailure why = TTransferFailure::Other;
  const bool proxied = !proxyHost_.empty();
  switch (socketError_) {
    case QAbstractSocket::HostNotFoundError:
      why = proxied ? TTransferFailure::ProxyFailed : TTransferFailure::NameNotResolved;
      break;
    case QAbstractSocket::ConnectionRefusedError:
      why = proxied ? TTransferFailure::ProxyFailed : TTransferFailure::ConnectionRefused;
      break;
    case QAbstractSocket::RemoteHostClosedError:
    case QAbstractSocket::NetworkError:
      why = connecting && proxied ? TTransferFailure::ProxyFailed : TTransferFailure::ConnectionLost;
      break;
    case QAbstractSocket::SocketTimeoutError:
      why = TTransferFailure::NetworkTimeOut;
      break;
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError:
      why = TTransferFailure::TlsFailed;
      break;
    default:
      break;
  }
  return {why, socketErrorText_.empty() ? std::string("Network error") : socketErrorText_};
}

std::unique_ptr<THttpClient> NewHttpClient() { return std::make_unique<TQtHttpClient>(); }

}  // namespace sorvik
