// Version information on Windows: the VERSIONINFO resource, read through the Unicode calls.
// The ANSI calls (VerQueryValueA) would hand the strings over in the system's code page, which
// turns the Japanese description into "?" on a Windows set to another language; the Unicode
// values are converted to code page 932 here instead.
#include "support/version/version_data.h"

#include "support/platform/win32/win32_text.h"

namespace sorvik {

std::optional<TVersionData> ReadVersionData(const std::string& fileName) {
  const std::wstring path = win32::Widen(fileName);
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  if (size == 0) return std::nullopt;
  TVersionData data{std::string(size, '\0')};
  if (!GetFileVersionInfoW(path.c_str(), 0, size, data.bytes.data())) return std::nullopt;
  return data;
}

std::optional<TTranslation> FindTranslation(const TVersionData& data) {
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(data.bytes.data(), L"\\VarFileInfo\\Translation", &value, &length) || length < 4) {
    return std::nullopt;
  }
  const auto* words = static_cast<const WORD*>(value);
  return TTranslation{words[0], words[1]};
}

std::optional<std::string> FindVersionText(const TVersionData& data, std::string_view path) {
  void* value = nullptr;
  UINT length = 0;  // in characters, the closing NUL included
  if (!VerQueryValueW(data.bytes.data(), win32::Widen(path).c_str(), &value, &length)) return std::nullopt;
  if (value == nullptr) return std::string();
  std::wstring_view text(static_cast<const wchar_t*>(value), length);
  text = text.substr(0, text.find(L'\0'));
  return win32::Narrow(text);
}

}  // namespace sorvik
