// Reading and clearing the Win32 window's placement key of HKEY_CURRENT_USER.
#include "placement_registry.h"

#include "support/platform/win32/windows_api.h"

namespace sorvik::test {
namespace {

constexpr const wchar_t* kPlacementKey = L"software\\Tavrel\\Quirvo\\TFormDLL";

}  // namespace

std::string PlacementValue(const wchar_t* name) {
  wchar_t value[256];
  DWORD size = sizeof value;
  // The size is counted in bytes, and RegGetValueW terminates the string itself. A value of
  // another type, or one too long for the 256 wide characters, ends here just as an absent one
  // does.
  if (RegGetValueW(HKEY_CURRENT_USER, kPlacementKey, name, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
    return "<none>";
  std::string out;
  for (const wchar_t* c = value; *c; ++c) out += static_cast<char>(*c);
  return out;
}

void ForgetPlacement() { RegDeleteTreeW(HKEY_CURRENT_USER, kPlacementKey); }

}  // namespace sorvik::test
