// The per-user temporary folder, created and checked on every call.
#include "support/temp_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace sorvik {
namespace {

[[noreturn]] void Refuse(const std::string& dir, const std::string& why) {
  throw std::runtime_error("The temporary folder " + dir + " is not safe to use: " + why);
}

}  // namespace

// Checked anew on every call rather than cached: a cleaner may remove the folder during a long
// run, and a fresh mkdir puts it back with the right mode.
std::string GetTempDir() {
  const char* env = std::getenv("TMPDIR");
  std::string base = env && *env ? env : "/tmp";
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  if (base == "/") base.clear();
  const uid_t uid = getuid();
  const std::string dir = base + "/sorvik-" + std::to_string(uid);

  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    throw std::runtime_error("Cannot create the temporary folder " + dir + ": " + std::strerror(errno));
  }
  // lstat, not stat: a link named like our folder must be refused, not followed.
  struct stat st {};
  if (lstat(dir.c_str(), &st) != 0) {
    throw std::runtime_error("Cannot examine the temporary folder " + dir + ": " + std::strerror(errno));
  }
  if (S_ISLNK(st.st_mode)) Refuse(dir, "it is a symbolic link");
  if (!S_ISDIR(st.st_mode)) Refuse(dir, "it is not a directory");
  if (st.st_uid != uid) Refuse(dir, "it belongs to user " + std::to_string(st.st_uid));
  if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0) Refuse(dir, "other users have access to it (mode must be 0700)");
  return dir + "/";
}

}  // namespace sorvik
