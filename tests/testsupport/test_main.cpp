// The main of every plain test executable: private folders first, then the tests.
#include <gmock/gmock.h>

namespace sorvik::test {
void SetUpTestProcess();
void TearDownTestProcess();
}  // namespace sorvik::test

int main(int argc, char** argv) {
  sorvik::test::SetUpTestProcess();
  testing::InitGoogleMock(&argc, argv);
  int rc = RUN_ALL_TESTS();
  sorvik::test::TearDownTestProcess();
  return rc;
}
