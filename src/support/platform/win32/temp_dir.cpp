// The temporary folder on Windows: the user's own, as GetTempPath reports it.
#include "support/files/temp_dir.h"

#include "support/platform/win32/win32_text.h"
#include "support/text/jtrim.h"

namespace sorvik {

// The folder is the user's own (below the profile, closed to other users by its access list),
// so it needs none of the checks the shared /tmp of Linux calls for. It is asked for in UTF-16
// and given as code page 932, in its short form when its name has characters the code page
// lacks, so that the pages saved under it can be opened again. When the system gives no folder
// the result is "", and the pages go to the current folder.
std::string GetTempDir() {
  wchar_t buffer[MAX_PATH + 1] = {};
  const DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
  if (n == 0 || n > MAX_PATH) return {};
  std::string dir(TrimControls(win32::NarrowPath(std::wstring(buffer, n))));
  if (!dir.empty() && dir.back() != '\\' && dir.back() != '/') dir.push_back('\\');
  return dir;
}

}  // namespace sorvik
