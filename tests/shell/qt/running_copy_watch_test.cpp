// The running copy's window comes back to the front when a later start knocks on the guard.
#include "shell/qt/running_copy_watch.h"

#include <gmock/gmock.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QWidget>

#include "support/desktop/single_instance.h"

namespace sorvik {
namespace {

const char* const kGuard = "RunningCopyWatchTest";

// Serves the event loop until `done` holds or two seconds have passed; each turn waits for the
// next event, so nothing spins.
template <typename F>
bool ServeUntil(F done) {
  const QDeadlineTimer deadline(2000);
  while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  return done();
}

TEST(RunningCopyWatch, AKnockBringsTheMinimisedWindowBack) {
  ASSERT_TRUE(CheckSingleInstance(kGuard));
  QWidget window;
  window.showMinimized();
  ASSERT_TRUE(window.isMinimized());
  TRunningCopyWatch watch(window);
  // A later start of this user: refused, and its refusal is the knock.
  EXPECT_FALSE(CheckSingleInstance(kGuard));
  EXPECT_TRUE(ServeUntil([&] { return !window.isMinimized(); }));
  ReleaseSingleInstance();
}

TEST(RunningCopyWatch, OnceStoppedItWatchesNothing) {
  ASSERT_TRUE(CheckSingleInstance(kGuard));
  QWidget window;
  window.showMinimized();
  TRunningCopyWatch watch(window);
  watch.Stop();
  EXPECT_FALSE(CheckSingleInstance(kGuard));
  // The knock is there to be read at once: events already due are all a watch would need.
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_TRUE(window.isMinimized());
  EXPECT_TRUE(TakeSingleInstanceKnocks()) << "the knock waits, unheard";
  ReleaseSingleInstance();
}

}  // namespace
}  // namespace sorvik
