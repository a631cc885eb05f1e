// Program entry: one copy at a time, one main window, the mode from the first argument.
#include <QIcon>
#include <QString>

#include "shell/qt/application.h"
#include "shell/qt/form_dll.h"
#include "support/single_instance.h"

namespace {

// "/c" in any letter case, as the whole first argument, opens the settings page.
bool IsSettingsMode(int argc, char** argv) { return argc > 1 && QString::fromLocal8Bit(argv[1]).toLower() == "/c"; }

}  // namespace

int main(int argc, char** argv) {
  if (!sorvik::CheckSingleInstance("QuirvoPlugIn")) return 0;
  int rc = 0;
  {
    sorvik::TApplication app(argc, argv);
    sorvik::TApplication::setApplicationName("Sorvik");
    sorvik::TApplication::setWindowIcon(QIcon(":/MAINICON"));
    // The window decides when the application ends: only once a run has unwound.
    sorvik::TApplication::setQuitOnLastWindowClosed(false);

    sorvik::TFormDLL form(IsSettingsMode(argc, argv));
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
  sorvik::ReleaseSingleInstance();
  (void)rc;
  return 0;
}
