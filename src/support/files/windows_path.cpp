// When a Windows path needs the extended form, and how that form is made.
#include "support/files/windows_path.h"

namespace sorvik {
namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// "\\?\", "\??\" (the same, as the object manager spells it) and "\\.\": taken literally already.
bool IsExtendedOrDevice(std::wstring_view path) {
  return path.size() >= 4 && IsSeparator(path[0]) && (IsSeparator(path[1]) || path[1] == L'?') &&
         (path[2] == L'?' || path[2] == L'.') && IsSeparator(path[3]);
}

bool IsDriveLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

// "C:\..." or "\\server\...": the current folder plays no part, so the full form is no longer.
bool IsFullyQualified(std::wstring_view path) {
  if (path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == L':' && IsSeparator(path[2])) return true;
  return path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]);
}

}  // namespace

std::wstring WindowsFileCallPath(std::wstring_view path,
                                 const std::function<std::wstring(std::wstring_view)>& fullPathOf) {
  if (IsExtendedOrDevice(path)) return std::wstring(path);
  if (IsFullyQualified(path) && path.size() <= kLongestPlainWindowsPath) return std::wstring(path);
  // A relative path may be short while the folder it is taken against makes it long.
  const std::wstring full = fullPathOf(path);
  if (full.empty() || full.size() <= kLongestPlainWindowsPath) return std::wstring(path);
  if (IsExtendedOrDevice(full)) return full;
  if (full.size() >= 3 && IsDriveLetter(full[0]) && full[1] == L':' && full[2] == L'\\') return L"\\\\?\\" + full;
  if (full.size() >= 2 && full[0] == L'\\' && full[1] == L'\\') return L"\\\\?\\UNC\\" + full.substr(2);
  return std::wstring(path);
}

}  // namespace sorvik
