// The private folders of a test process and small file helpers.
#include "test_env.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "support/text/cp932.h"
#include "test_process.h"

namespace sorvik::test {

// Holds the one path that the other folder helpers build on: it starts empty, setup assigns it,
// TestDir() derives the work folder from it, and teardown deletes the tree below it. Setup
// therefore has to run before any helper that makes a folder.
std::filesystem::path& Root() {
  static std::filesystem::path root;
  return root;
}

void TearDownTestProcess() {
  std::error_code ec;
  // An empty root means setup never got as far as making one. Errors go into ec, so a failed
  // removal does not throw after the tests have run.
  if (!Root().empty() && !std::getenv("SORVIK_KEEP_TEST_DIR")) std::filesystem::remove_all(Root(), ec);
}

const std::filesystem::path& TestDir() {
  // Computed on the first call and then fixed; a call before Root() is set would leave it as the
  // relative path "work" for good.
  static const std::filesystem::path work = Root() / "work";
  return work;
}

std::filesystem::path MakeDir(const std::string& name) {
  std::filesystem::path p = TestDir() / name;
  // Windows removes no folder that is a process's current one, and on Windows all the cases of a
  // suite share one process: a host layout made by an earlier case may still be current.
  const std::filesystem::path current = std::filesystem::current_path();
  // Compares whole path components: with p at work/a, a current folder of work/a/plugin reaches
  // p's end and is left, while work/ab differs at the last component and stays current.
  const auto [end, ignored] = std::mismatch(p.begin(), p.end(), current.begin(), current.end());
  if (end == p.end()) std::filesystem::current_path(TestDir());
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p;
}

std::filesystem::path MakeHostLayout(const std::string& name) {
  std::filesystem::path host = MakeDir(name);
  std::filesystem::create_directories(host / "plugin");
  std::filesystem::create_directories(host / "data");
  std::filesystem::current_path(host / "plugin");
  return host;
}

std::string DirectoryInPlaceOf(const std::filesystem::path& dir, const std::string& name) {
  std::filesystem::create_directory(dir / name);
  return (dir / name).string();
}

std::string PathBelowARegularFile(const std::filesystem::path& dir, const std::string& name) {
  WriteBytes(dir / "file", "x");
  return (dir / "file" / name).string();
}

bool MakeLink(TLinkKind kind, const std::filesystem::path& target, const std::filesystem::path& at) {
  // Failures, including a name already taken at `at`, come back as false instead of an exception.
  std::error_code error;
  if (kind == TLinkKind::Symbolic) {
    std::filesystem::create_symlink(target, at, error);
  } else {
    std::filesystem::create_hard_link(target, at, error);
  }
  return !error;
}

void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
  // Binary mode keeps Windows from turning "\n" into "\r\n"; the parent folder must already exist.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path.string());
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::filesystem::path SourceDir() {
  const char* s = std::getenv("SORVIK_SOURCE_DIR");
  // The environment wins over the path compiled in.
  return s ? std::filesystem::path(s) : std::filesystem::path(SORVIK_SOURCE_DIR_DEFAULT);
}

std::filesystem::path BinaryDir() {
  const char* s = std::getenv("SORVIK_BINARY_DIR");
  return s ? std::filesystem::path(s) : std::filesystem::path(SORVIK_BINARY_DIR_DEFAULT);
}

std::string Sj(std::string_view utf8) { return Utf8ToCp932(utf8); }

}  // namespace sorvik::test
