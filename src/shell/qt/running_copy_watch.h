// The running copy's answer to a later start of its user: its window comes to the front.
#pragma once

#include <QSocketNotifier>
#include <QWidget>
#include <memory>

namespace sorvik {

// Watches the knocks on the single-instance guard this process holds (none held: nothing to
// watch) and brings `window` to the front at each, restored if it was minimised, so that a user
// who starts the plug-in again sees the copy that runs.
class TRunningCopyWatch {
 public:
  explicit TRunningCopyWatch(QWidget& window);
  // Before the guard is let go: its descriptor goes with it, and nothing may watch it after.
  void Stop() { notifier_.reset(); }

 private:
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace sorvik
