// The ini files on Windows: one value through the system's profile functions, sections and writes by our ini rules.
#include "support/durable_file.h"
#include "support/ini_file.h"
#include "support/platform/win32/wide.h"

namespace sorvik {
namespace {

// The Unicode profile function, so that the file name is converted from code page 932 and a
// folder named in Japanese is found whatever the system's code page. The file's own bytes are
// still read by the system through its code page, exactly as the ANSI function would; section
// and key go in and the value comes back through that same code page here, so the bytes come
// back as the file holds them.
std::wstring FromAnsi(std::string_view bytes) {
  std::wstring out;
  if (bytes.empty()) return out;
  const int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  out.resize(static_cast<std::size_t>(n));
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), out.data(), n);
  return out;
}

std::string ToAnsi(std::wstring_view text) {
  std::string out;
  if (text.empty()) return out;
  const int n =
      WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  out.resize(static_cast<std::size_t>(n));
  WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

// A default that no file can hold (no code page decodes to these two non-characters), so that a
// missing entry is told from an empty one; the caller's fallback is then given unchanged, where
// the system would have cut its trailing blanks.
constexpr const wchar_t* kMissing = L"\xFFFF\xFFFE";

}  // namespace

// The name is made a full path first: the profile functions look for a bare name in the Windows
// folder, and only for a name with a separator in the current one.
std::string ReadProfileString(const std::string& fileName, std::string_view section, std::string_view key,
                              const std::string& fallback) {
  const std::wstring file = win32::FullPath(fileName);
  const std::wstring wideSection = FromAnsi(section), wideKey = FromAnsi(key);
  std::wstring buffer(256, L'\0');
  for (;;) {
    const DWORD n = GetPrivateProfileStringW(wideSection.c_str(), wideKey.c_str(), kMissing, buffer.data(),
                                             static_cast<DWORD>(buffer.size()), file.c_str());
    // A value that fills the buffer to its last place may have been cut: ask again with more room.
    if (n + 1 < buffer.size() || buffer.size() >= (1u << 20)) {
      buffer.resize(n);
      break;
    }
    buffer.assign(buffer.size() * 4, L'\0');
  }
  if (buffer == kMissing) return fallback;
  return ToAnsi(buffer);
}

// The section comes from one read of the file's bytes under our ini rules, which the tests hold
// to what the profile functions read; asking the system key by key would read the file each time.
TProfileSection ReadProfileSection(const std::string& fileName, std::string_view section) {
  std::optional<std::string> text = ReadFileBytes(fileName);
  return text ? FindProfileSection(*text, section) : TProfileSection();
}

void WriteProfileString(const std::string& fileName, std::string_view section, std::string_view key,
                        std::string_view value) {
  WriteProfileStrings(fileName, section, {{std::string(key), std::string(value)}});
}

// Not WritePrivateProfileString: the system rewrites the file in place, so a full disk or a crash
// part way leaves a file cut short, and several entries would mean as many rewrites. Here the
// file is read once, every entry set in its bytes, and the file replaced whole.
void WriteProfileStrings(const std::string& fileName, std::string_view section,
                         const std::vector<TProfileEntry>& entries) {
  std::string text;
  const DWORD attributes = GetFileAttributesW(win32::Widen(fileName).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    // Only a missing file is made anew; a missing folder, or a path through a file, is a failure.
    if (GetLastError() != ERROR_FILE_NOT_FOUND) throw IniWriteError(fileName);
  } else {
    // Windows refuses to replace a read-only file itself; Wine run by root would replace it
    // regardless, as its files are Unix files, so the attribute is looked at here.
    if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) throw IniWriteError(fileName);
    std::optional<std::string> bytes = ReadFileBytes(fileName);
    if (!bytes) throw IniWriteError(fileName);
    text = std::move(*bytes);
  }
  if (!ReplaceFileWhole(fileName, SetProfileValues(text, section, entries))) throw IniWriteError(fileName);
}

}  // namespace sorvik
