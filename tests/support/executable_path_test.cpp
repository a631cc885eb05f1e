// The running executable's path and folder.
#include "support/executable_path.h"

#include <gmock/gmock.h>

#include <filesystem>

namespace sorvik {
namespace {

TEST(ExecutablePath, NamesThisTestProgram) {
  const std::filesystem::path path = ExecutablePath();
  EXPECT_TRUE(path.is_absolute());
  // This literal must match the name the test program is built under; renaming the program breaks
  // both tests.
  EXPECT_EQ(path.filename(), "support_platform_tests");
  EXPECT_TRUE(std::filesystem::is_regular_file(path));
}

TEST(ExecutablePath, FolderEndsInSlashSoBareNamesAppend) {
  const std::string folder = ExecutableFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  // Plain joining gives the full path back, so callers must not add a separator of their own.
  EXPECT_EQ(folder + "support_platform_tests", ExecutablePath());
}

}  // namespace
}  // namespace sorvik
