// One run per data folder: the lock a run holds on its data folder for its whole length.
#pragma once

#include <optional>
#include <string>

namespace sorvik {

// Takes the lock of `dataDir` (a file in its "old" folder) for this process, or finds it held by
// this process already; held until ReleaseRunLock or the end of the process. Whatever the
// environment of two runs (another guard, another network namespace), only one of them gets it.
class TRunLock {
 public:
  enum State { Held, HeldByAnotherRun, Unusable };

  explicit TRunLock(const std::string& dataDir);
  // A lock this object took is given up again; one the process held before stays held.
  ~TRunLock();
  TRunLock(const TRunLock&) = delete;
  TRunLock& operator=(const TRunLock&) = delete;

  State state() const { return state_; }
  // For HeldByAnotherRun and Unusable, what the user is told (code page 932).
  const std::string& problem() const { return problem_; }

 private:
  State state_ = Unusable;
  bool took_ = false;
  std::string path_;
  std::string problem_;
};

// For the program entry in harvest mode: takes into `lock` the lock of the data folder a run
// started now would use (from the host settings next to the executable), to hold for the process;
// none when those settings are missing or cannot be read, as no run starts then. False when another
// run holds it: standard error has heard why, and the program ends as a second
// copy does.
bool TakeStartingRunsLock(std::optional<TRunLock>& lock);

// The lock file of `dataDir`.
std::string RunLockPath(const std::string& dataDir);

}  // namespace sorvik
