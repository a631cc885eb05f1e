// Files in a folder deeper than MAX_PATH, through the file calls on Windows, and the path form they get.
#include <gmock/gmock.h>

#include <filesystem>

#include "support/files/durable_file.h"
#include "support/files/file_io.h"
#include "support/files/file_primitives.h"
#include "support/files/files.h"
#include "support/platform/win32/win32_text.h"
#include "support/platform/win32/windows_api.h"
#include "test_env.h"

namespace sorvik {
namespace {

namespace fs = std::filesystem;

// Five levels of 60 characters and a separator add 305 characters, so `Deep` goes beyond the 260
// of MAX_PATH whatever the length of the base.
const std::string kName(60, 'd');

// The test folder as code page 932 bytes with Windows' separators (it lies on a drive of Wine's).
std::string Base(const std::string& name) { return win32::Narrow(fs::absolute(test::MakeDir(name)).wstring()); }

std::string Deep(const std::string& base) {
  std::string path = base;
  for (int i = 0; i < 5; ++i) path += "\\" + kName;
  return path;
}

TEST(FileCallPath, LongPathsTakeTheExtendedFormOfTheirFullPath) {
  const std::string base = Base("long-path-form");
  const std::wstring wideBase = win32::Widen(base);
  const std::wstring deep = win32::Widen(Deep(base));
  // Only long paths get the prefix; this one is short as long as the test folder itself is.
  EXPECT_EQ(win32::FileCallPath(base + "\\trc.ini"), wideBase + L"\\trc.ini") << "short: as it is";
  // Windows does not resolve "." and ".." behind the "\\\\?\\" prefix, so they must be worked out
  // before it is added: "\\sub\\..\\.\\" shrinks to a single separator.
  EXPECT_EQ(win32::FileCallPath(Deep(base) + "\\sub\\..\\.\\trc.ini"), L"\\\\?\\" + deep + L"\\trc.ini");
  std::string slashed = Deep(base) + "/trc.ini";
  // A "/" is no separator in the extended form either, so each one has to be turned into "\\".
  for (char& c : slashed) c = c == '\\' ? '/' : c;
  EXPECT_EQ(win32::FileCallPath(slashed), L"\\\\?\\" + deep + L"\\trc.ini");
  const fs::path current = fs::current_path();
  fs::current_path(base);
  // `Deep(".")` starts with ".\\"; dropping these two characters leaves a relative path of five
  // levels, to be completed from the current folder set above.
  const std::wstring relative = win32::FileCallPath(Deep(".").substr(2) + "\\trc.ini");
  // The current folder belongs to the whole process, so it is put back before the check and not
  // left changed for later tests.
  fs::current_path(current);
  EXPECT_EQ(relative, L"\\\\?\\" + deep + L"\\trc.ini");
}

// Takes the deep folders away again through the extended path form: the test process's own
// clean-up walks its folder with paths of the ordinary form, which cannot reach past MAX_PATH and
// has been seen to go round such a tree for good.
class DeepTreeRemover {
 public:
  DeepTreeRemover(std::string base, std::string deep) : base_(std::move(base)), deep_(std::move(deep)) {}
  ~DeepTreeRemover() {
    DeleteFileW(win32::FileCallPath(deep_ + "\\Quirvo.log").c_str());
    for (std::string folder = deep_; folder.size() > base_.size(); folder.resize(folder.rfind('\\'))) {
      RemoveDirectoryW(win32::FileCallPath(folder).c_str());
    }
  }
  DeepTreeRemover(const DeepTreeRemover&) = delete;
  DeepTreeRemover& operator=(const DeepTreeRemover&) = delete;

 private:
  std::string base_;
  std::string deep_;
};

TEST(FileCallPath, FilesDeeperThanTheLimitAreMadeAppendedAndReplaced) {
  const std::string base = Base("long-path-files");
  const std::string deep = Deep(base);
  ASSERT_GT(deep.size(), 260u);
  const DeepTreeRemover remover(base, deep);
  ASSERT_EQ(CreateFolders(deep), 0);
  const std::string log = deep + "\\Quirvo.log";
  {
    TFileHandle file(log, TOpenMode::Append);
    WriteAll(file, "--- START ---\r\n");
    file.Close();
  }
  {
    TFileHandle file(log, TOpenMode::Append);
    WriteAll(file, "--- END ---\r\n");
    file.Close();
  }
  EXPECT_EQ(ReadFileBytes(log), "--- START ---\r\n--- END ---\r\n");
  const std::string ini = deep + "\\trc.ini";
  ASSERT_TRUE(ReplaceFileWhole(ini, "[Setting]\r\ncount=40\r\n"));
  ASSERT_TRUE(ReplaceFileWhole(ini, "[Setting]\r\ncount=0\r\n"));
  EXPECT_EQ(ReadFileBytes(ini), "[Setting]\r\ncount=0\r\n");
  EXPECT_EQ(ProbePath(ini).Kind, TPathKind::Regular);
  EXPECT_EQ(RemoveFileEntry(ini), 0);
  EXPECT_EQ(ProbePath(ini).Kind, TPathKind::Missing);
}

}  // namespace
}  // namespace sorvik
