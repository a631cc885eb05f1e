// The test authority trusted by this process's Qt clients, and by its children through a private /etc/ssl/certs.
#include "test_authority.h"

#include <sched.h>
#include <sys/mount.h>

#include <QSslCertificate>
#include <QSslConfiguration>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "fixture_server_process.h"

namespace sorvik::test {

void TrustTestAuthority() {
  const std::string file = (fixture::FixtureServerProcess::TestCertificates() / "ca.pem").string();
  const QList<QSslCertificate> authority = QSslCertificate::fromPath(QString::fromStdString(file));
  if (authority.isEmpty()) throw std::runtime_error("no test authority in " + file);
  QSslConfiguration config = QSslConfiguration::defaultConfiguration();
  config.addCaCertificates(authority);
  QSslConfiguration::setDefaultConfiguration(config);
}

// Qt's TLS backend reads the system's authorities from fixed folders, /etc/ssl/certs first, and
// heeds no variable; so the folder itself is replaced, in a namespace only this process and its
// children see.
bool LetChildrenTrustTestAuthority(std::string& why) {
  const std::string trust = (fixture::FixtureServerProcess::TestCertificates() / "trust").string();
  if (unshare(CLONE_NEWNS) != 0) {
    why = "no mount namespace of our own: " + std::string(std::strerror(errno));
    return false;
  }
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      mount(trust.c_str(), "/etc/ssl/certs", nullptr, MS_BIND, nullptr) != 0) {
    why = "cannot lay " + trust + " over /etc/ssl/certs: " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace sorvik::test
