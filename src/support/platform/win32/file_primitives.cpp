// The file calls on Windows: the Unicode calls, each path converted from code page 932 first.
#include "support/files/file_primitives.h"

#include <algorithm>
#include <cerrno>
#include <optional>

#include "support/files/durable_steps.h"
#include "support/files/file_error.h"
#include "support/platform/win32/win32_text.h"

namespace sorvik {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// One call moves at most this much: a DWORD counts the bytes.
constexpr std::size_t kMaxChunk = 1u << 30;

struct TOpenFlags {
  DWORD access;
  DWORD share;
  DWORD disposition;
  DWORD flags;
};

// A planted link or junction is opened as itself, never followed: CREATE_NEW then fails on it.
TOpenFlags FlagsOf(TOpenMode mode) {
  switch (mode) {
    case TOpenMode::Read:
      return {GENERIC_READ, kShareAll, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL};
    case TOpenMode::Sync:  // Windows flushes a file only through a handle that may write it
      return {GENERIC_WRITE, kShareAll, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL};
    case TOpenMode::Cut:
      return {GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL};
    case TOpenMode::Append:
      return {GENERIC_READ | FILE_WRITE_DATA | FILE_APPEND_DATA, FILE_SHARE_READ, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL};
    case TOpenMode::Rewrite:
      return {GENERIC_READ | GENERIC_WRITE, kShareAll, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL};
    case TOpenMode::AppendShared:
      // FILE_APPEND_DATA without FILE_WRITE_DATA: the system puts every write at the end. A link
      // is opened as itself, and then refused below.
      return {FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_ALWAYS,
              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT};
    case TOpenMode::Journal:
      // Every write names the end (below); a link is opened as itself, and then refused below.
      return {GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT};
    case TOpenMode::CreateNew:
      return {GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT};
    case TOpenMode::CreateProbe:
      // Removed by the system when its handle closes, so none is left even when the process is killed.
      return {
          GENERIC_WRITE | DELETE, 0, CREATE_NEW,
          FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT};
    case TOpenMode::Lock:
      // Shared for every access, so that only the lock, never the opening, keeps another out.
      return {GENERIC_READ | GENERIC_WRITE, kShareAll, OPEN_ALWAYS,
              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT};
    case TOpenMode::LockReadOnly:
      return {GENERIC_READ, kShareAll, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT};
  }
  return {GENERIC_READ, kShareAll, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL};
}

bool HeldByAnother(DWORD error) { return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION; }

HANDLE H(std::intptr_t native) { return reinterpret_cast<HANDLE>(native); }

bool AppendsLines(TOpenMode mode) { return mode == TOpenMode::Append || mode == TOpenMode::Journal; }

OVERLAPPED At(std::uint64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

}  // namespace

TFileHandle::TFileHandle(std::string path, TOpenMode mode) : path_(std::move(path)), mode_(mode) {
  const TOpenFlags how = FlagsOf(mode);
  HANDLE file = CreateFileW(win32::FileCallPath(path_).c_str(), how.access, how.share, nullptr, how.disposition,
                            how.flags, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    const bool creates = mode == TOpenMode::CreateNew || mode == TOpenMode::CreateProbe;
    const TFileAction action = creates                ? TFileAction::Create
                               : HeldByAnother(error) ? TFileAction::HeldByAnother
                                                      : TFileAction::Open;
    throw win32::FileError(error, action, path_);
  }
  // A pipe or a device under a file's name is no file to keep pages or lines in.
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    throw EFileError(EINVAL, TFileAction::NotAFile, path_);
  }
  if (mode == TOpenMode::AppendShared || mode == TOpenMode::Journal) {
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(file, &info);
    // A journal's file, made by a replacement just before, has one name; a second is a hard link.
    const bool linked = known && mode == TOpenMode::Journal && info.nNumberOfLinks != 1;
    if ((known && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) || linked) {
      CloseHandle(file);
      throw win32::FileError(ERROR_CANT_ACCESS_FILE, TFileAction::Open, path_);
    }
  }
  native_ = reinterpret_cast<std::intptr_t>(file);
}

void TFileHandle::CloseQuietly(std::intptr_t native) { CloseHandle(H(native)); }

bool TFileHandle::IsRegular() const { return GetFileType(H(native_)) == FILE_TYPE_DISK; }

std::uint64_t TFileHandle::Size() const {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(H(native_), &size)) throw win32::LastFileError(TFileAction::Read, path_);
  return static_cast<std::uint64_t>(size.QuadPart);
}

std::size_t TFileHandle::ReadAt(char* buffer, std::size_t n, std::uint64_t offset) const {
  OVERLAPPED at = At(offset);
  DWORD got = 0;
  if (!ReadFile(H(native_), buffer, static_cast<DWORD>(std::min(n, kMaxChunk)), &got, &at)) {
    if (GetLastError() == ERROR_HANDLE_EOF) return 0;
    throw win32::LastFileError(TFileAction::Read, path_);
  }
  return got;
}

// The appender's writes name the offset 0xFFFFFFFF:0xFFFFFFFF, FILE_APPEND_DATA's "at the end":
// its handle may also write elsewhere (to cut), so the end is asked for at every write.
std::size_t TFileHandle::Write(std::string_view bytes) {
  if (AppendsLines(mode_)) BeforeDurableStep(TDurableStep::Append, path_);
  OVERLAPPED atEnd = At(~0ULL);
  DWORD n = 0;
  const DWORD chunk = static_cast<DWORD>(std::min(bytes.size(), kMaxChunk));
  const BOOL wrote = WriteFile(H(native_), bytes.data(), chunk, &n, AppendsLines(mode_) ? &atEnd : nullptr);
  if (!wrote) throw win32::LastFileError(TFileAction::Write, path_);
  if (n == 0) throw win32::FileError(ERROR_WRITE_FAULT, TFileAction::Write, path_);
  return n;
}

std::size_t TFileHandle::WriteAt(std::string_view bytes, std::uint64_t offset) {
  OVERLAPPED at = At(offset);
  DWORD n = 0;
  const DWORD chunk = static_cast<DWORD>(std::min(bytes.size(), kMaxChunk));
  if (!WriteFile(H(native_), bytes.data(), chunk, &n, &at)) throw win32::LastFileError(TFileAction::Write, path_);
  if (n == 0) throw win32::FileError(ERROR_WRITE_FAULT, TFileAction::Write, path_);
  return n;
}

void TFileHandle::Truncate(std::uint64_t size) {
  BeforeDurableStep(TDurableStep::Truncate, path_);
  LARGE_INTEGER cut{};
  cut.QuadPart = static_cast<LONGLONG>(size);
  if (!SetFilePointerEx(H(native_), cut, nullptr, FILE_BEGIN) || !SetEndOfFile(H(native_))) {
    throw win32::LastFileError(TFileAction::Truncate, path_);
  }
}

bool TFileHandle::TryLockExclusive() {
  const std::uint64_t size = Size();
  OVERLAPPED at = At(size);
  const std::uint64_t rest = ~0ULL - size;
  if (LockFileEx(H(native_), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, static_cast<DWORD>(rest),
                 static_cast<DWORD>(rest >> 32), &at)) {
    return true;
  }
  const DWORD error = GetLastError();
  if (HeldByAnother(error) || error == ERROR_IO_PENDING) return false;
  throw win32::FileError(error, TFileAction::Open, path_);
}

void TFileHandle::Sync() {
  BeforeDurableStep(TDurableStep::Sync, path_);
  if (!FlushFileBuffers(H(native_))) throw win32::LastFileError(TFileAction::Write, path_);
}

void TFileHandle::DataSync() {
  BeforeDurableStep(TDurableStep::DataSync, path_);
  if (!FlushFileBuffers(H(native_))) throw win32::LastFileError(TFileAction::Write, path_);
}

void TFileHandle::TakePermissionsOf(const std::string&) {}

void TFileHandle::Close() {
  if (!IsOpen()) return;
  HANDLE file = H(native_);
  native_ = kNone;
  if (!CloseHandle(file)) throw win32::LastFileError(TFileAction::Close, path_);
}

TPathInfo ProbePath(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(win32::FileCallPath(path).c_str(), GetFileExInfoStandard, &data)) {
    return {TPathKind::Missing, 0, win32::LastErrno()};
  }
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return {TPathKind::Folder, 0, 0};
  return {TPathKind::Regular, (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow, 0};
}

int MakeFolder(const std::string& path) {
  return CreateDirectoryW(win32::FileCallPath(path).c_str(), nullptr) ? 0 : win32::LastErrno();
}

int RemoveFileEntry(const std::string& path) {
  return DeleteFileW(win32::FileCallPath(path).c_str()) ? 0 : win32::LastErrno();
}

// Asked to reach the disk before it returns: Windows has no folder to flush, as Linux needs.
// A file that another program holds open without delete sharing cannot be replaced, and the move
// says only ERROR_ACCESS_DENIED then, as it does for a file we may not replace at all: opening it
// for deletion, with every sharing granted, tells the two apart.
int RenameOver(const std::string& from, const std::string& to) {
  BeforeDurableStep(TDurableStep::Rename, to);
  const std::wstring target = win32::FileCallPath(to);
  if (MoveFileExW(win32::FileCallPath(from).c_str(), target.c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return 0;
  }
  const DWORD error = GetLastError();
  if (error == ERROR_ACCESS_DENIED) {
    win32::Handle probe(
        CreateFileW(target.c_str(), DELETE, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!probe.valid() && GetLastError() == ERROR_SHARING_VIOLATION) return win32::ErrnoOf(ERROR_SHARING_VIOLATION);
  }
  return win32::ErrnoOf(error);
}

// The step is still passed, so that a test counts the same calls on both systems.
int SyncFolderOf(const std::string& path) {
  BeforeDurableStep(TDurableStep::FolderSync, path);
  return 0;
}

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW(win32::FileCallPath(folder + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    if (std::optional<std::string> narrow = win32::NarrowExactly(name)) names.push_back(std::move(*narrow));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

// Windows refuses to replace a read-only file itself; Wine run by root would replace it
// regardless, as its files are Unix files, so the attribute is looked at.
bool MayWriteFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(win32::FileCallPath(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) == 0;
}

std::string FollowedLink(const std::string& path) { return path; }

}  // namespace sorvik
