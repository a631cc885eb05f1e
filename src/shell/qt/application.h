// The application object: routes every exception that escapes an event handler to one hook.
#pragma once

#include <QApplication>
#include <functional>
#include <string>

namespace sorvik {

class TApplication : public QApplication {
 public:
  // Switches Qt's scaling with the screen's dots per inch off for the whole process.
  TApplication(int& argc, char** argv);

  // Where escaping exceptions go (the main window's AppException); none means they are dropped.
  void SetExceptionHook(std::function<void(const std::string&)> hook) { hook_ = std::move(hook); }

  bool notify(QObject* receiver, QEvent* e) override;

 private:
  std::function<void(const std::string&)> hook_;
};

// Makes SIGTERM, SIGINT and SIGHUP close `onSignal`'s way (the main window) instead of killing the
// process, so a plug-in told to end still stores its ticks and writes its log's end line.
void CloseOnTerminationSignals(std::function<void()> onSignal);

}  // namespace sorvik
