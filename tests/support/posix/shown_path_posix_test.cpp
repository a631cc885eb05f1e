// Paths as messages show them on Linux: the file system says which names are links.
#include <gmock/gmock.h>

#include <filesystem>

#include "support/files/shown_path.h"
#include "test_env.h"

namespace sorvik {
namespace {

TEST(ShownPath, AsksTheFileSystemWhichNamesAreLinks) {
  const std::filesystem::path dir = test::MakeDir("shown");
  std::filesystem::create_directories(dir / "real" / "plugin");
  std::filesystem::create_directory_symlink(dir / "real" / "plugin", dir / "linked");
  EXPECT_EQ(ShownPath((dir / "real/plugin/../trc.ini").string()), (dir / "real/trc.ini").string());
  EXPECT_EQ(ShownPath((dir / "linked/../trc.ini").string()), (dir / "linked/../trc.ini").string());
}

}  // namespace
}  // namespace sorvik
