// Files and folders on Windows: the Unicode calls, each path converted from code page 932 first.
#include "support/files.h"

#include <algorithm>
#include <cerrno>

#include "support/cp932.h"
#include "support/platform/win32/wide.h"

namespace sorvik {

bool IsAbsolutePath(std::string_view path) {
  if (!path.empty() && (path[0] == '\\' || path[0] == '/')) return true;
  for (std::size_t i = 0; i < path.size(); i += CharLengthAt(path, i)) {
    if (path[i] == ':') return true;
  }
  return false;
}

// "\" (0x5C) is also the second byte of many double-byte characters ("表" is 0x95 0x5C), so the
// path is walked by characters.
std::size_t FileNameStart(std::string_view path) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < path.size(); i += CharLengthAt(path, i)) {
    if (path[i] == '\\' || path[i] == '/' || path[i] == ':') start = i + 1;
  }
  return start;
}

bool FileExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(win32::Widen(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

void DeleteFileQuietly(const std::string& path) { DeleteFileW(win32::Widen(path).c_str()); }

void CreateFolder(const std::string& path) { CreateDirectoryW(win32::Widen(path).c_str(), nullptr); }

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Made level by level on the UTF-16 form, where "\" can no longer be the second byte of a
// double-byte character.
int CreateFoldersWide(std::wstring path) {
  while (path.size() > 1 && IsSeparator(path.back())) path.pop_back();
  if (path.empty() || path.back() == L':') return 0;
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 0 : ENOTDIR;
  const std::size_t cut = path.find_last_of(L"\\/");
  if (cut != std::wstring::npos && cut > 0) {
    if (int error = CreateFoldersWide(path.substr(0, cut))) return error;
  }
  if (CreateDirectoryW(path.c_str(), nullptr)) return 0;
  const DWORD error = GetLastError();
  // Made by another program in between.
  const DWORD now = GetFileAttributesW(path.c_str());
  if (now != INVALID_FILE_ATTRIBUTES && (now & FILE_ATTRIBUTE_DIRECTORY)) return 0;
  return win32::ErrnoOf(error);
}

}  // namespace

int CreateFolders(const std::string& path) { return CreateFoldersWide(win32::Widen(path)); }

std::FILE* OpenFile(const std::string& path, const char* mode) {
  std::wstring wideMode;
  for (const char* m = mode; *m; ++m) wideMode.push_back(static_cast<wchar_t>(*m));
  return _wfopen(win32::Widen(path).c_str(), wideMode.c_str());
}

// FILE_APPEND_DATA without FILE_WRITE_DATA: the system puts every write at the end of the file,
// even when another program appends between two of ours.
void AppendToFile(const std::string& path, std::string_view bytes) {
  win32::Handle file(CreateFileW(win32::Widen(path).c_str(), FILE_APPEND_DATA | SYNCHRONIZE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                 nullptr));
  if (!file.valid()) throw win32::LastError(path);
  while (!bytes.empty()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    if (!WriteFile(file.get(), bytes.data(), chunk, &written, nullptr) || written == 0) throw win32::LastError(path);
    bytes.remove_prefix(written);
  }
  if (!CloseHandle(file.release())) throw win32::LastError(path);
}

// The copy goes beside the target and is then moved over it in one step, as on Linux, rather
// than CopyFile straight onto the target, which leaves a part-written target when it fails midway.
bool ReplaceWithCopy(const std::string& source, const std::string& target) {
  const std::wstring to = win32::Widen(target);
  const std::wstring partial = to + L".part";
  if (!CopyFileW(win32::Widen(source).c_str(), partial.c_str(), FALSE)) {
    DeleteFileW(partial.c_str());
    return false;
  }
  if (MoveFileExW(partial.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
  DeleteFileW(partial.c_str());
  return false;
}

}  // namespace sorvik
