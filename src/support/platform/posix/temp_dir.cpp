// The run's private temporary folder: made once, checked on every call, removed at the end.
#include "support/files/temp_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

#include "support/files/file_error.h"

namespace sorvik {
namespace {

constexpr const char* kRunPrefix = "run-";

// A run folder inside the private folder is marked as in use by an exclusive flock on it,
// held for the life of the process: a later run that can take the lock knows its maker is gone.
struct TRunFolder {
  std::string base;  // the temporary folder it was made under ($TMPDIR)
  std::string path;  // without the trailing "/"
  pid_t maker = 0;
  int lock = -1;
};

void Unlock(TRunFolder& f) {
  if (f.lock >= 0) close(f.lock);
  f.lock = -1;
}

// Every folder this process made, removed when it ends. A forked child shares the list but
// removes nothing of its parent's.
struct TRunFolders {
  std::vector<TRunFolder> made;
  ~TRunFolders() {
    for (TRunFolder& f : made) {
      if (f.maker != getpid()) continue;
      std::error_code ec;
      std::filesystem::remove_all(f.path, ec);
      Unlock(f);
    }
  }
};

TRunFolders& Folders() {
  static TRunFolders folders;
  return folders;
}

std::string TempBase() {
  const char* env = std::getenv("TMPDIR");
  std::string base = env && *env ? env : "/tmp";
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  if (base == "/") base.clear();
  return base;
}

// A real directory of ours that no one else may enter; lstat, so a link is refused, not followed.
bool IsPrivateFolder(const std::string& dir) {
  struct stat st {};
  return lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
         (st.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

int OpenFolder(const std::string& dir) { return open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); }

// Removes the run folders whose makers have ended: nobody holds their lock any more.
void SweepStaleRuns(const std::string& privateDir) {
  DIR* d = opendir(privateDir.c_str());
  if (!d) return;
  std::vector<std::string> stale;
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name.rfind(kRunPrefix, 0) != 0) continue;
    const std::string path = privateDir + "/" + name;
    int fd = OpenFolder(path);
    if (fd < 0) continue;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) stale.push_back(path);
    close(fd);
  }
  closedir(d);
  std::error_code ec;
  for (const std::string& path : stale) std::filesystem::remove_all(path, ec);
}

// A new run folder inside the private folder $TMPDIR/sorvik-<uid>, or nothing when that folder
// is not ours to use. Making, locking and sweeping happen under a lock on the private folder, so
// that no run sweeps another's folder in the moment between its mkdtemp and its lock.
std::optional<TRunFolder> MakeInPrivateFolder(const std::string& base, int& error) {
  const std::string privateDir = base + "/sorvik-" + std::to_string(getuid());
  if (mkdir(privateDir.c_str(), 0700) != 0 && errno != EEXIST) {
    error = errno;
    return std::nullopt;
  }
  if (!IsPrivateFolder(privateDir)) {
    error = EACCES;
    return std::nullopt;
  }
  int guard = OpenFolder(privateDir);
  if (guard < 0 || flock(guard, LOCK_EX) != 0) {
    error = errno;
    if (guard >= 0) close(guard);
    return std::nullopt;
  }
  SweepStaleRuns(privateDir);
  std::string path = privateDir + "/" + kRunPrefix + "XXXXXX";
  std::optional<TRunFolder> made;
  if (mkdtemp(path.data())) {
    TRunFolder f{base, path, getpid(), OpenFolder(path)};
    if (f.lock >= 0 && flock(f.lock, LOCK_EX | LOCK_NB) == 0) {
      made = f;
    } else {
      error = errno;
      Unlock(f);
      rmdir(path.c_str());
    }
  } else {
    error = errno;
  }
  close(guard);
  return made;
}

// A fresh folder of an unguessable name directly in `parent`: mkdtemp refuses anything already
// there, so nothing planted can be taken over.
std::optional<TRunFolder> MakeFresh(const std::string& base, const std::string& parent, int& error) {
  std::string path = parent + "/sorvik-" + std::to_string(getuid()) + "-XXXXXX";
  if (!mkdtemp(path.data())) {
    error = errno;
    return std::nullopt;
  }
  return TRunFolder{base, path, getpid(), -1};
}

TRunFolder MakeRunFolder(const std::string& base) {
  int error = 0;
  if (auto f = MakeInPrivateFolder(base, error)) return *f;
  if (auto f = MakeFresh(base, base, error)) return *f;
  if (base != "/tmp") {
    if (auto f = MakeFresh(base, "/tmp", error)) return *f;
  }
  throw EFileError(error, TFileAction::CreateFolder, base + "/sorvik-" + std::to_string(getuid()));
}

// A folder removed under a long run (by a cleaner) is made again under the same name where
// that is still safe: its parent is still private to us, or it was a fresh folder that only
// this process knows the name of, and mkdir refuses anything planted there meanwhile.
bool Remake(TRunFolder& f) {
  const std::string parent = f.path.substr(0, f.path.rfind('/'));
  if (f.lock >= 0) {
    if (mkdir(parent.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (!IsPrivateFolder(parent)) return false;
  }
  if (mkdir(f.path.c_str(), 0700) != 0) return false;
  if (f.lock >= 0) {
    Unlock(f);
    f.lock = OpenFolder(f.path);
    if (f.lock < 0 || flock(f.lock, LOCK_EX | LOCK_NB) != 0) return false;
  }
  return true;
}

}  // namespace

std::string GetTempDir() {
  const std::string base = TempBase();
  std::vector<TRunFolder>& made = Folders().made;
  for (auto it = made.begin(); it != made.end(); ++it) {
    if (it->base != base) continue;
    struct stat st {};
    const bool gone = lstat(it->path.c_str(), &st) != 0 && errno == ENOENT;
    if ((gone && Remake(*it) && IsPrivateFolder(it->path)) || (!gone && IsPrivateFolder(it->path))) {
      return it->path + "/";
    }
    // Whatever stands there now is not ours to remove at the end.
    Unlock(*it);
    made.erase(it);
    break;
  }
  made.push_back(MakeRunFolder(base));
  return made.back().path + "/";
}

}  // namespace sorvik
