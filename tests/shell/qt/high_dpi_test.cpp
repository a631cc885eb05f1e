// The main window on a screen of twice the usual dots per inch keeps its designed pixels.
#include <gmock/gmock.h>

#include <QFontInfo>
#include <QListWidget>
#include <QTest>
#include <cstdlib>

#include "shell/qt/application.h"
#include "shell/qt/main_window.h"
#include "test_env.h"

namespace sorvik {
namespace {

// Each case runs in a process of its own, so this one may make the program's application object
// itself, on an offscreen screen set up as a 192 DPI monitor.
TEST(HighDpiScreen, TheWindowKeepsItsDesignedPixels) {
  const auto host = test::MakeHostLayout("host");
  test::WriteBytes(host / "Quirvo.ini", "[TSetup]\r\nDataDir_Text=" + (host / "data").string() + "\r\n");
  const auto screen = host / "screen.json";
  test::WriteBytes(screen, R"({"screens": [{"name": "wide", "x": 0, "y": 0, "width": 2560, "height": 1440,)"
                           R"( "logicalDpi": 192, "logicalBaseDpi": 96, "dpr": 1}]})");
  setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screen.string()).c_str(), 1);
  int argc = 1;
  char name[] = "shell_high_dpi_tests";
  char* argv[] = {name, nullptr};
  TApplication app(argc, argv);
  TApplication::setQuitOnLastWindowClosed(false);

  TFormDLL form(true);
  form.SetQuitHandler([] {});
  form.SetExecutableDir((host / "plugin").string() + "/");
  form.show();
  ASSERT_TRUE(QTest::qWaitFor([&form] { return form.Logic().FActivated; }, 5000));

  EXPECT_EQ(form.devicePixelRatioF(), 1.0);
  EXPECT_EQ(form.frameGeometry().size(), QSize(368, 237));
  auto* list = form.findChild<QListWidget*>("Setting");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(QFontInfo(list->font()).pixelSize(), 12);
  EXPECT_EQ(list->visualItemRect(list->item(1)).top() - list->visualItemRect(list->item(0)).top(), 12);
  form.close();
}

}  // namespace
}  // namespace sorvik
