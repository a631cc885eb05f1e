// The private folders of a test process and small file helpers.
#include "test_env.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "support/cp932.h"
#include "support/single_instance.h"

namespace sorvik::test {
namespace {

std::filesystem::path& Root() {
  static std::filesystem::path root;
  return root;
}

}  // namespace

void SetUpTestProcess() {
  char tmpl[] = "/tmp/sorvik-test-XXXXXX";
  if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
  Root() = tmpl;
  const std::filesystem::path r = Root();
  for (const char* d : {"home", "config", "runtime", "tmp", "work"}) std::filesystem::create_directories(r / d);
  std::filesystem::permissions(r / "runtime", std::filesystem::perms::owner_all);
  setenv("HOME", (r / "home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (r / "config").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (r / "runtime").c_str(), 1);
  setenv("TMPDIR", (r / "tmp").c_str(), 1);
  // Copies of the plug-in started by this test meet each other at the single-instance guard, and
  // never the copies of tests running beside it, nor a plug-in the user runs.
  setenv(kGuardTestNamespaceVariable, r.filename().c_str(), 1);
}

void TearDownTestProcess() {
  std::error_code ec;
  if (!Root().empty() && !std::getenv("SORVIK_KEEP_TEST_DIR")) std::filesystem::remove_all(Root(), ec);
}

const std::filesystem::path& TestDir() {
  static const std::filesystem::path work = Root() / "work";
  return work;
}

std::filesystem::path MakeDir(const std::string& name) {
  std::filesystem::path p = TestDir() / name;
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p;
}

std::filesystem::path MakeHostLayout(const std::string& name) {
  std::filesystem::path host = MakeDir(name);
  std::filesystem::create_directories(host / "plugin");
  std::filesystem::create_directories(host / "data");
  if (chdir((host / "plugin").c_str()) != 0) throw std::runtime_error("cannot enter " + (host / "plugin").string());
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

void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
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
  return s ? std::filesystem::path(s) : std::filesystem::path(SORVIK_SOURCE_DIR_DEFAULT);
}

std::filesystem::path BinaryDir() {
  const char* s = std::getenv("SORVIK_BINARY_DIR");
  return s ? std::filesystem::path(s) : std::filesystem::path(SORVIK_BINARY_DIR_DEFAULT);
}

std::string Sj(std::string_view utf8) { return Utf8ToCp932(utf8); }

}  // namespace sorvik::test
