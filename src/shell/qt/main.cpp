// Program entry: one copy at a time, one main window, the mode from the first argument.
#include <QIcon>
#include <csignal>

#include "shell/command_line.h"
#include "shell/program_start.h"
#include "shell/qt/application.h"
#include "shell/qt/main_window.h"
#include "shell/qt/running_copy_watch.h"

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
    sorvik::TRunningCopyWatch knocks(form);
    form.Logic().SetHoldsRelease([&start, &knocks] {
      knocks.Stop();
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
