// The test authority trusted by this process's clients and its children, through a private /etc/ssl/certs.
#include "test_authority.h"

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "fixture_server_process.h"

namespace sorvik::test {

// libcurl loads the system's authorities from the fixed bundle /etc/ssl/certs/ca-certificates.crt
// and heeds no variable; so the folder itself is replaced, in a mount namespace only this thread
// (the GUI thread, which makes every request) and the processes it starts from now on see.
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

void TrustTestAuthority() {
  // Once is enough, and a second namespace on top of the first would change nothing.
  static bool trusted = false;
  if (trusted) return;
  std::string why;
  if (!LetChildrenTrustTestAuthority(why)) throw std::runtime_error(why);
  trusted = true;
}

}  // namespace sorvik::test
