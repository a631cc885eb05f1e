// The placement store on Windows: string values in the registry under HKEY_CURRENT_USER.
#include "support/settings/placement_store.h"

#include <stdexcept>
#include <system_error>

#include "support/platform/win32/win32_text.h"

namespace sorvik {
namespace {

// Keeps named strings as values of one registry key, whose path joins key_ and subkey_ with a
// backslash. Read turns every failed registry call and every type it doesn't handle into nullopt,
// while Write creates the key when it is absent and throws on failure. Each call opens the key for
// itself with just the access it needs, and RegistryKey closes it on every way out, so no handle
// outlives a call.
std::wstring KeyPath(const std::string& key, const std::string& subkey) {
  return win32::Widen(key) + L"\\" + win32::Widen(subkey);
}

class RegistryKey {
 public:
  // key_ is still null when nothing was opened, and then there is nothing to close.
  ~RegistryKey() {
    if (key_) RegCloseKey(key_);
  }
  HKEY* out() { return &key_; }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

}  // namespace

std::optional<std::string> TPlacementStore::Read(const std::string& name) const {
  RegistryKey key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, KeyPath(key_, subkey_).c_str(), 0, KEY_QUERY_VALUE, key.out()) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  const std::wstring valueName = win32::Widen(name);
  DWORD type = 0, size = 0;
  // Without a data buffer this call gives only the type and the size in bytes, which choose the
  // branch below.
  if (RegQueryValueExW(key.get(), valueName.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  if (type == REG_DWORD && size == sizeof(DWORD)) {
    DWORD number = 0;
    if (RegQueryValueExW(key.get(), valueName.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&number), &size) !=
        ERROR_SUCCESS) {
      return std::nullopt;
    }
    // Read as signed, so a stored 0xFFFFFFFF comes back as "-1".
    return std::to_string(static_cast<long>(static_cast<LONG>(number)));
  }
  if (type != REG_SZ && type != REG_EXPAND_SZ) return std::nullopt;
  // The size counts bytes: 10 bytes make 5 + 1 characters. The extra one leaves room for an odd
  // last byte and keeps the buffer non-empty at size 0.
  std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
  size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
  if (RegQueryValueExW(key.get(), valueName.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(text.data()), &size) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  // A stored string need not end in NUL; take it up to the first one, or all of it.
  text.resize(size / sizeof(wchar_t));
  text = text.substr(0, text.find(L'\0'));
  return win32::Narrow(text);
}

void TPlacementStore::Write(const std::string& name, const std::string& value) {
  RegistryKey key;
  const std::wstring path = KeyPath(key_, subkey_);
  LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                                   nullptr, key.out(), nullptr);
  if (status == ERROR_SUCCESS) {
    const std::wstring text = win32::Widen(value);
    // The size includes the closing NUL, so "120" is stored as 8 bytes.
    status =
        RegSetValueExW(key.get(), win32::Widen(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  }
  if (status != ERROR_SUCCESS) {
    throw std::system_error(static_cast<int>(status), std::system_category(),
                            "Cannot write HKEY_CURRENT_USER\\" + key_ + "\\" + subkey_);
  }
}

void TPlacementStore::WriteAll(const std::vector<std::pair<std::string, std::string>>& values) {
  // A throw from Write ends the loop, with the earlier values already stored.
  for (const auto& [name, value] : values) Write(name, value);
}

}  // namespace sorvik
