// The main of test executables that need Qt's core objects (timers, network access) but no widgets.
#include <gmock/gmock.h>

#include <QCoreApplication>

namespace sorvik::test {
void SetUpTestProcess();
void TearDownTestProcess();
}  // namespace sorvik::test

int main(int argc, char** argv) {
  sorvik::test::SetUpTestProcess();
  testing::InitGoogleMock(&argc, argv);
  int rc;
  {
    QCoreApplication app(argc, argv);
    rc = RUN_ALL_TESTS();
  }
  sorvik::test::TearDownTestProcess();
  return rc;
}
