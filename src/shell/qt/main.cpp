// Program entry: one copy at a time, one main window, the mode from the first argument.
#include <QIcon>
#include <QSocketNotifier>
#include <csignal>
#include <memory>

#include "shell/command_line.h"
#include "shell/program_start.h"
#include "shell/qt/application.h"
#include "shell/qt/main_window.h"
#include "support/single_instance.h"

namespace {

QtMessageHandler qtHandler = nullptr;

// Started from a plain shell (cron, su, ssh) there is no session's runtime folder, and Qt says so
// on standard error, then makes a private one itself: nothing a user of the plug-in can act on.
// Every other message goes on to Qt's own handler.
void WithoutRuntimeFolderNotice(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"))) return;
  if (qtHandler) qtHandler(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
  // Under a file size limit a write past it then fails with EFBIG instead of ending the process
  // mid-line, so the book master file's append takes back what it wrote and the run says why.
  std::signal(SIGXFSZ, SIG_IGN);
  // Answered before the guard and the application object: a copy that only prints needs no
  // display, touches no file and does not keep a running plug-in from starting.
  if (sorvik::AnswerInformationRequest(argc, argv, stdout)) return 0;
  sorvik::TProgramStart start;
  if (!start.Begin(argc > 1 ? argv[1] : "")) return 0;
  int rc = 0;
  qtHandler = qInstallMessageHandler(WithoutRuntimeFolderNotice);
  {
    sorvik::TApplication app(argc, argv);
    sorvik::TApplication::setApplicationName("Sorvik");
    // The buttons' pictures are the style's own. Looked up in the desktop's icon themes first, they
    // cost thousands of file probes and a good part of the start-up's processor time on X11; a
    // search path without any theme in it sends the style straight to its built-in pictures.
    QIcon::setThemeSearchPaths({QStringLiteral(":/icons")});
    sorvik::TApplication::setWindowIcon(QIcon(":/MAINICON.png"));
    // The window decides when the application ends: only once a run has unwound.
    sorvik::TApplication::setQuitOnLastWindowClosed(false);

    sorvik::TFormDLL form(start.SettingsMode());
    // A later start of this user knocks on the guard: the window comes to the front, restored if
    // it was minimised, so a user who started it again sees the copy that runs.
    std::unique_ptr<QSocketNotifier> knocks;
    if (const int knock = sorvik::SingleInstanceKnockDescriptor(); knock >= 0) {
      knocks = std::make_unique<QSocketNotifier>(knock, QSocketNotifier::Read);
      QObject::connect(knocks.get(), &QSocketNotifier::activated, &form, [&form] {
        if (!sorvik::TakeSingleInstanceKnocks()) return;
        form.setWindowState((form.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        form.raise();
        form.activateWindow();
      });
    }
    // The descriptor goes with the guard; no notifier may outlive it.
    form.Logic().SetHoldsRelease([&start, &knocks] {
      knocks.reset();
      start.Release();
    });
    app.SetExceptionHook([&form](const std::string& message) { form.AppException(message); });
    sorvik::CloseOnTerminationSignals([&form] {
      if (form.isVisible()) form.close();
    });
    form.FormPlacement1.Restore();
    form.FormStorage1.Restore();
    form.show();
    rc = sorvik::TApplication::exec();
    app.SetExceptionHook(nullptr);
  }
  (void)rc;
  return 0;
}
