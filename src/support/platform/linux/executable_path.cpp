// The running executable's path: the path it was started by (from the kernel's AT_EXECFN), else /proc/self/exe.
#include "support/desktop/executable_path.h"

#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>

namespace sorvik {
namespace {

std::string CurrentFolder() {
  std::vector<char> buffer(256);
  while (!getcwd(buffer.data(), buffer.size())) {
    if (errno != ERANGE || buffer.size() >= (1u << 20)) return {};
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

std::string KernelPath() {
  // readlink does not say when the buffer was too small except by filling it, so grow until it fits.
  std::vector<char> buffer(256);
  for (;;) {
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < buffer.size()) return std::string(buffer.data(), static_cast<std::size_t>(n));
    if (buffer.size() >= (1u << 20)) return {};
    buffer.resize(buffer.size() * 2);
  }
}

// Drops "." segments and doubled slashes of an absolute path. ".." stays: after a linked folder
// it leads to the link's parent for the kernel, and a text rule would get that wrong.
std::string WithoutDotSegments(const std::string& path) {
  std::string out;
  out.reserve(path.size());
  std::size_t from = 0;
  while (from < path.size()) {
    std::size_t slash = path.find('/', from);
    if (slash == std::string::npos) slash = path.size();
    const std::string_view segment(path.data() + from, slash - from);
    if (!segment.empty() && segment != ".") {
      out += '/';
      out += segment;
    }
    from = slash + 1;
  }
  return out.empty() ? "/" : out;
}

// The path handed to execve, which a shell's search of PATH has already completed; relative paths
// are taken against the current folder. Read while the process starts (below), before anything
// could change the current folder.
std::string StartPath() {
  const auto* given = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
  if (!given || !*given) return {};
  std::string path = given;
  if (path.front() != '/') {
    const std::string folder = CurrentFolder();
    if (folder.empty()) return {};
    path = folder + "/" + path;
  }
  return WithoutDotSegments(path);
}

const std::string& StartPathOnce() {
  static const std::string path = StartPath();
  return path;
}

// A start from a descriptor (fexecve) names "/dev/fd/N", whose folder means nothing to the user.
bool NamesADescriptor(const std::string& path) { return path.starts_with("/dev/fd/") || path.starts_with("/proc/"); }

// Taken during static initialisation, so that it is the start-up folder even if the first call
// comes late.
[[maybe_unused]] const std::string& startPathAtLoad = StartPathOnce();

bool SameFile(const std::string& a, const char* b) {
  struct stat sa = {};
  struct stat sb = {};
  return stat(a.c_str(), &sa) == 0 && stat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

std::string ExecutablePath() {
  // Settled once: every book of a run finds the master file through it, and all in one place.
  static const std::string path = [] {
    const std::string& start = StartPathOnce();
    if (!start.empty() && !NamesADescriptor(start) && SameFile(start, "/proc/self/exe")) return start;
    return KernelPath();
  }();
  return path;
}

std::string ExecutableFolder() {
  std::string path = ExecutablePath();
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace sorvik
