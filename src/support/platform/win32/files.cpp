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

// Each folder of the path in turn, from the first that is not there; a backslash is looked for
// by characters, as it is also the second byte of many double-byte characters. A network path's
// server and share (\\server\share) are there or not, never made.
int CreateFolders(const std::string& path) {
  std::size_t separators = 0;
  const bool network = path.size() > 2 && (path[0] == '\\' || path[0] == '/') && (path[1] == '\\' || path[1] == '/');
  for (std::size_t i = 0; i <= path.size(); i += i < path.size() ? CharLengthAt(path, i) : 1) {
    if (i < path.size() && path[i] != '\\' && path[i] != '/') continue;
    ++separators;
    const std::string folder = path.substr(0, i);
    // A drive ("C:"), the root, nothing at all, or the server and share of a network path.
    if (folder.empty() || folder.back() == ':' || folder.back() == '\\' || folder.back() == '/') continue;
    if (network && separators <= 4) continue;
    const std::wstring wide = win32::Widen(folder);
    const DWORD there = GetFileAttributesW(wide.c_str());
    if (there != INVALID_FILE_ATTRIBUTES && (there & FILE_ATTRIBUTE_DIRECTORY)) continue;
    if (!CreateDirectoryW(wide.c_str(), nullptr)) {
      const DWORD error = GetLastError();
      if (error != ERROR_ALREADY_EXISTS) return win32::ErrnoFrom(error);
    }
  }
  const DWORD attributes = GetFileAttributesW(win32::Widen(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return win32::ErrnoFrom(GetLastError());
  return attributes & FILE_ATTRIBUTE_DIRECTORY ? 0 : ENOTDIR;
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
