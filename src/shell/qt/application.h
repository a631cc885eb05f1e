// The application object: routes every exception that escapes an event handler to one hook.
#pragma once

#include <QApplication>
#include <QFont>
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

// The windows' font, "ＭＳ Ｐゴシック" 9 points (12 pixels whatever the screen). Where that face is
// missing, a proportional Japanese face stands in for it, so texts keep about the design's width;
// left to itself the system would pick a face without Japanese and fill in a monospaced one.
QFont DesignedFont();

// Makes SIGTERM, SIGINT and SIGHUP close `onSignal`'s way (the main window) instead of killing the
// process, so a plug-in told to end still stores its ticks and writes its log's end line.
void CloseOnTerminationSignals(std::function<void()> onSignal);

}  // namespace sorvik
