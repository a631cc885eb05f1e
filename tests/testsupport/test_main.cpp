// The main of every plain test executable: private folders first, then the tests.
#include <gtest/gtest.h>

#include "test_run.h"

int main(int argc, char** argv) {
  return sorvik::test::RunTestProcess(argc, argv, [] { return RUN_ALL_TESTS(); });
}
