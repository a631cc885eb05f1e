// The main of test executables that need Qt's event loop and widgets (offscreen).
#include <gmock/gmock.h>

#include <QApplication>
#include <cstdlib>

namespace sorvik::test {
void SetUpTestProcess();
void TearDownTestProcess();
}  // namespace sorvik::test

int main(int argc, char** argv) {
  sorvik::test::SetUpTestProcess();
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  testing::InitGoogleMock(&argc, argv);
  int rc;
  {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    rc = RUN_ALL_TESTS();
  }
  sorvik::test::TearDownTestProcess();
  return rc;
}
