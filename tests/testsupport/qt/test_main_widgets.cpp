// The main of test executables that need Qt's event loop and widgets (offscreen).
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "test_run.h"

int main(int argc, char** argv) {
  return sorvik::test::RunTestProcess(argc, argv, [&] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    return RUN_ALL_TESTS();
  });
}
