// Folders made with their parents, probed by making a file, and the reasons their failures give.
#include <gmock/gmock.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "support/files/file_error.h"
#include "support/files/file_primitives.h"
#include "support/files/files.h"
#include "support/files/folder_probe.h"
#include "support/text/cp932.h"
#include "test_env.h"

namespace sorvik {
namespace {

namespace fs = std::filesystem;
using test::Sj;

// path.string() would use the system's narrow encoding, which need not be code page 932, so the
// way leads through UTF-8.
std::string Cp932Of(const fs::path& path) {
  return Utf8ToCp932(reinterpret_cast<const char*>(path.u8string().c_str()));
}

// Counts one level only, files and folders alike.
std::size_t EntriesIn(const fs::path& dir) {
  return std::distance(fs::directory_iterator(dir), fs::directory_iterator());
}

TEST(FolderProbe, FolderNamedInJapaneseCanBeWrittenAndIsLeftEmpty) {
  const fs::path dir = test::MakeDir("probe") / fs::path(u8"データ表");
  fs::create_directories(dir);
  EXPECT_EQ(FolderWriteError(Cp932Of(dir)), 0);
  // The name ends in the bytes 95 5C, so the path now ends in 5C 5C. Stripping both as separators
  // would cut the last character in half.
  EXPECT_EQ(FolderWriteError(Cp932Of(dir) + "\\"), 0) << "with the separator at its end";
  // The probe works by making a file, so an empty folder shows that it was removed again.
  EXPECT_EQ(EntriesIn(dir), 0u);
}

TEST(FolderProbe, FolderThatCannotHoldAFileGivesTheReason) {
  const fs::path dir = test::MakeDir("probe-fails");
  const std::string belowAFile = test::PathBelowARegularFile(dir, "data");
  // The parent is missing too, so there is no folder in which a file could be made.
  const std::string missing = (dir / "missing" / "data").string();
  for (const std::string& path : {belowAFile, missing}) {
    const int error = FolderWriteError(path);
    // Either code is accepted for both paths; the message is then built from the one that came.
    EXPECT_THAT(error, testing::AnyOf(ENOENT, ENOTDIR)) << path;
    EXPECT_EQ(EFileError(error, TFileAction::Write, path).what(),
              path + Sj(" に書き込めません: ") + SystemReason(error));
  }
}

TEST(CreateFolders, MakesEveryMissingLevelOfAJapanesePath) {
  const fs::path base = test::MakeDir("folders");
  // Three levels to make, with both kinds of separator and one at the end.
  const std::string deep = Cp932Of(base / fs::path(u8"データ表")) + "\\a/b\\";
  EXPECT_EQ(CreateFolders(deep), 0);
  EXPECT_TRUE(fs::is_directory(base / fs::path(u8"データ表") / "a" / "b"));
  EXPECT_EQ(CreateFolders(deep), 0) << "there already";
}

TEST(CreateFolders, FileInTheWayIsNotADirectory) {
  const fs::path base = test::MakeDir("folders-fail");
  test::WriteBytes(base / "file", "x");
  // The file is the last part of the path here and a parent in the next line; both give the same
  // reason.
  EXPECT_EQ(CreateFolders((base / "file").string()), ENOTDIR);
  EXPECT_EQ(CreateFolders((base / "file" / "below").string()), ENOTDIR);
  EXPECT_TRUE(fs::is_regular_file(base / "file"));
}

// The names come back as code page 932, as every path the program builds is.
TEST(FolderEntries, ListsJapaneseNamesInCodePage932) {
  const fs::path dir = test::MakeDir("entries");
  test::WriteBytes(dir / fs::path(u8"表.html"), "x");
  fs::create_directory(dir / "old");
  std::vector<std::string> names = FolderEntries(dir.string());
  // The order of a folder's entries is up to the file system. Sorted by bytes, "old" (6F) comes
  // before the Japanese name (95).
  std::sort(names.begin(), names.end());
  EXPECT_THAT(names, testing::ElementsAre("old", Sj("表.html")));
}

}  // namespace
}  // namespace sorvik
