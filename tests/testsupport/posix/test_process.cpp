// The private folders of a test process on Linux: HOME, the XDG folders and TMPDIR.
#include "test_process.h"

#include <cstdlib>
#include <stdexcept>

#include "support/single_instance.h"

namespace sorvik::test {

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

}  // namespace sorvik::test
