// The ini files on Linux: our own file layer under the ini rules, the file replaced whole.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "support/ini_file.h"

namespace sorvik {
namespace {

// The whole file, or nothing when it cannot be opened or read (a folder, a path through a file).
// `error` receives errno of the failure; ENOENT means the file is simply not there.
std::optional<std::string> ReadWholeFile(const std::string& fileName, int& error, struct stat& st) {
  error = 0;
  int fd = open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    return std::nullopt;
  }
  std::string bytes;
  if (fstat(fd, &st) != 0) {
    error = errno;
    close(fd);
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode)) {
    error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    close(fd);
    return std::nullopt;
  }
  char buffer[65536];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errno;
      close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return bytes;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The permission bits a newly created file gets from this process: 0666 less the umask. The
// umask is read from /proc rather than set and restored, which would race with other threads.
mode_t NewFileMode() {
  mode_t mask = 022;
  if (FILE* f = std::fopen("/proc/self/status", "re")) {
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
      unsigned int m = 0;
      if (std::sscanf(line, "Umask: %o", &m) == 1) {
        mask = static_cast<mode_t>(m);
        break;
      }
    }
    std::fclose(f);
  }
  return 0666 & ~mask;
}

// A symbolic link is followed, so that the replacement lands where the link points.
std::string ReplacementTarget(const std::string& fileName) {
  struct stat st;
  if (lstat(fileName.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (char* real = realpath(fileName.c_str(), nullptr)) {
      std::string r = real;
      std::free(real);
      return r;
    }
  }
  return fileName;
}

void ReplaceFile(const std::string& fileName, const std::string& target, std::string_view bytes, mode_t mode) {
  std::string tmp = target + ".XXXXXX";
  int fd = mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) throw IniWriteError(fileName);
  bool ok = WriteAll(fd, bytes) && fchmod(fd, mode) == 0 && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  if (!ok || rename(tmp.c_str(), target.c_str()) != 0) {
    unlink(tmp.c_str());
    throw IniWriteError(fileName);
  }
  // The rename itself is made durable by syncing the folder; a failure here loses nothing
  // that a crash could not also lose, so it is not reported.
  std::size_t slash = target.rfind('/');
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
  int dfd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
}

}  // namespace

std::string ReadProfileString(const std::string& fileName, std::string_view section, std::string_view key,
                              const std::string& fallback) {
  int error = 0;
  struct stat st;
  std::optional<std::string> text = ReadWholeFile(fileName, error, st);
  if (!text) return fallback;
  std::optional<std::string> value = FindProfileValue(*text, section, key);
  return value ? *value : fallback;
}

TProfileSection ReadProfileSection(const std::string& fileName, std::string_view section) {
  int error = 0;
  struct stat st;
  std::optional<std::string> text = ReadWholeFile(fileName, error, st);
  return text ? FindProfileSection(*text, section) : TProfileSection();
}

void WriteProfileString(const std::string& fileName, std::string_view section, std::string_view key,
                        std::string_view value) {
  WriteProfileStrings(fileName, section, {{std::string(key), std::string(value)}});
}

void WriteProfileStrings(const std::string& fileName, std::string_view section,
                         const std::vector<TProfileEntry>& entries) {
  std::string target = ReplacementTarget(fileName);
  int error = 0;
  struct stat st;
  std::optional<std::string> text = ReadWholeFile(target, error, st);
  mode_t mode = 0;
  if (text) {
    // The replacement would go through even for a file the user made read-only, as only the
    // folder's permissions govern a rename; a file we may not write must stay as it is.
    if (access(target.c_str(), W_OK) != 0) throw IniWriteError(fileName);
    mode = st.st_mode & 07777;
  } else if (error == ENOENT) {
    text.emplace();
    mode = NewFileMode();
  } else {
    throw IniWriteError(fileName);
  }
  ReplaceFile(fileName, target, SetProfileValues(*text, section, entries), mode);
}

}  // namespace sorvik
