// The single-instance guard as a listening socket in the abstract Unix namespace.
#include "support/desktop/single_instance.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>

#include "support/log/console_report.h"
#include "support/text/fixed_text.h"

namespace sorvik {
namespace {

const JText kRunningAlready{"実行しません: 別の Sorvik が実行中です (そのウィンドウを前面に出します)"};
const JText kSquatted{"起動しません: 二重起動を防ぐ名前 %s を別のユーザー (uid %u) のプログラムが使っています"};

// The guard of this process: the name it was taken under and the socket holding it (-1 while
// none is held).
struct Guard {
  std::string name;
  int fd = -1;
};

Guard& TheGuard() {
  static Guard guard;
  return guard;
}

// An abstract address: a NUL byte, then the name (not NUL-terminated, cut to what fits).
struct Address {
  explicit Address(const std::string& socketName) {
    addr.sun_family = AF_UNIX;
    const std::size_t n = std::min(socketName.size(), sizeof addr.sun_path - 1);
    std::memcpy(addr.sun_path + 1, socketName.data(), n);
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n);
  }
  const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&addr); }
  sockaddr_un addr{};
  socklen_t length = 0;
};

// The user id of the process that listens on the address, when it can be told: a connection is
// queued and the kernel names its peer's credentials. That connection is also the knock that asks
// a holder of this user to show its window.
bool HolderUid(const Address& address, uid_t& uid) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  bool known = false;
  if (connect(fd, address.get(), address.length) == 0) {
    ucred cred{};
    socklen_t n = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &n) == 0) {
      uid = cred.uid;
      known = true;
    }
  }
  close(fd);
  return known;
}

void ReportSquatter(const std::string& socketName, uid_t holder) {
  std::string text = kSquatted.str();
  text.replace(text.find("%s"), 2, socketName);
  text.replace(text.find("%u"), 2, std::to_string(holder));
  ReportToConsole(text);
}

}  // namespace

std::string GuardObjectName(const std::string& name) { return name + "." + std::to_string(getuid()); }

bool CheckSingleInstance(const std::string& name) {
  Guard& guard = TheGuard();
  guard.name = name;
  const std::string socketName = GuardObjectName(name);
  const Address address(socketName);
  // Non-blocking, so that taking the knocks never waits for one more.
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  // A name belongs to one socket at a time, so a second call in this process conflicts with the
  // first just as another process would. The socket listens only so that a later copy can learn
  // who holds the name, and knock; a knock is accepted only to be closed.
  if (bind(fd, address.get(), address.length) == 0 && listen(fd, SOMAXCONN) == 0) {
    // A guard taken earlier under another name stays held until the process ends; only the
    // latest one can be released.
    guard.fd = fd;
    return true;
  }
  const int error = errno;
  close(fd);
  uid_t holder = 0;
  if (error != EADDRINUSE) return false;
  if (HolderUid(address, holder) && holder != getuid()) {
    ReportSquatter(socketName, holder);
  } else {
    ReportToConsole(kRunningAlready.str());
  }
  return false;
}

int SingleInstanceKnockDescriptor() { return TheGuard().fd; }

bool TakeSingleInstanceKnocks() {
  const int listener = TheGuard().fd;
  if (listener < 0) return false;
  bool knocked = false;
  for (;;) {
    const int peer = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (peer < 0) break;
    close(peer);
    knocked = true;
  }
  return knocked;
}

void ReleaseSingleInstance() {
  Guard& guard = TheGuard();
  if (guard.fd >= 0) close(guard.fd);
  guard.fd = -1;
  guard.name.clear();
}

}  // namespace sorvik
