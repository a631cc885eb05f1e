// The application object and graceful ending on termination signals.
#include "shell/qt/application.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <csignal>
#include <exception>

namespace sorvik {
namespace {

int signalPipe[2] = {-1, -1};

// The windows are laid out in pixels as designed at 96 dots per inch and do not scale with the
// screen; Qt takes this from its environment only before the application object exists.
int& WithoutDpiScaling(int& argc) {
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  qputenv("QT_FONT_DPI", "96");
  return argc;
}

void OnSignal(int) {
  char b = 1;
  // Only async-signal-safe work here: the event loop picks the byte up.
  [[maybe_unused]] ssize_t n = ::write(signalPipe[1], &b, 1);
}

}  // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(WithoutDpiScaling(argc), argv) {}

bool TApplication::notify(QObject* receiver, QEvent* e) {
  try {
    return QApplication::notify(receiver, e);
  } catch (const std::exception& ex) {
    if (hook_) hook_(ex.what());
  } catch (...) {
    if (hook_) hook_("Unknown error");
  }
  return false;
}

void CloseOnTerminationSignals(std::function<void()> onSignal) {
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) return;
  auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, qApp);
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [onSignal] {
    char buf[16];
    [[maybe_unused]] ssize_t n = ::read(signalPipe[0], buf, sizeof buf);
    onSignal();
  });
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &sa, nullptr);
}

}  // namespace sorvik
