// Knocks on the guard's socket raising the Qt window.
#include "shell/qt/running_copy_watch.h"

#include "support/desktop/single_instance.h"

namespace sorvik {

TRunningCopyWatch::TRunningCopyWatch(QWidget& window) {
  const int knock = SingleInstanceKnockDescriptor();
  // Without a descriptor `notifier_` stays null, and Stop() then resets nothing.
  if (knock < 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(knock, QSocketNotifier::Read);
  // With `window` as context object the connection ends when the window is destroyed, so the
  // captured reference is not used after it.
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, &window, [&window] {
    if (!TakeSingleInstanceKnocks()) return;
    // Clearing just the minimised bit lets a maximised window come back maximised.
    window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window.raise();
    window.activateWindow();
  });
}

}  // namespace sorvik
