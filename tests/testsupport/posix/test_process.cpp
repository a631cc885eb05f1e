// The private folders of a test process on Linux: HOME, the XDG folders and TMPDIR.
#include "test_process.h"

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace sorvik::test {
namespace {

// A network namespace of the test process's own, with its loopback up: the single-instance guard
// is an abstract socket, which lives in the network namespace, so the copies of the plug-in a
// test starts meet each other there and never those of tests running beside it, nor a plug-in
// the user runs. The program itself has no switch for this. Root makes the namespace directly;
// another user makes it inside a user namespace of its own that maps the user to itself, so the
// test still runs as that user. Where neither is allowed the tests share the user's guard and
// must not run in parallel.
void WriteProcFile(const char* path, const std::string& text) {
  if (FILE* f = std::fopen(path, "w")) {
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }
}

void OwnNetworkNamespace() {
  if (unshare(CLONE_NEWNET) != 0) {
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
      std::fprintf(stderr, "test process: no network namespace of its own (%s)\n", std::strerror(errno));
      return;
    }
    WriteProcFile("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1\n");
    WriteProcFile("/proc/self/setgroups", "deny\n");
    WriteProcFile("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1\n");
  }
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ifreq request{};
  std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  if (fd < 0 || ioctl(fd, SIOCGIFFLAGS, &request) != 0 ||
      (request.ifr_flags |= IFF_UP, ioctl(fd, SIOCSIFFLAGS, &request) != 0)) {
    throw std::runtime_error("cannot bring the loopback of the test's network namespace up");
  }
  close(fd);
}

}  // namespace

void SetUpTestProcess() {
  OwnNetworkNamespace();
  char tmpl[] = "/tmp/sorvik-test-XXXXXX";
  if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
  Root() = tmpl;
  const std::filesystem::path r = Root();
  for (const char* d : {"home", "config", "runtime", "tmp", "work"}) std::filesystem::create_directories(r / d);
  std::filesystem::permissions(r / "runtime", std::filesystem::perms::owner_all);
  setenv("HOME", (r / "home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (r / "config").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (r / "runtime").c_str(), 1);
  setenv("TMPDIR", (r / "tmp").c_str(), 1);
}

}  // namespace sorvik::test
