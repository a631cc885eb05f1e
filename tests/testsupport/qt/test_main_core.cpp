// The main of test executables that need Qt's core objects (timers, network access) but no widgets.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "test_run.h"

int main(int argc, char** argv) {
  return sorvik::test::RunTestProcess(argc, argv, [&] {
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
  });
}
