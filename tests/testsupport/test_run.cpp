// The steps of every test executable's main, written once for the three mains.
#include "test_run.h"

#include <gmock/gmock.h>

#include "test_process.h"

namespace sorvik::test {

int RunTestProcess(int& argc, char** argv, const std::function<int()>& run_tests) {
  SetUpTestProcess();
  testing::InitGoogleMock(&argc, argv);
  int rc = run_tests();
  TearDownTestProcess();
  return rc;
}

}  // namespace sorvik::test
