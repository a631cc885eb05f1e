// File and folder operations on code page 932 paths, and the path rules of the platform.
#pragma once

#include <string>
#include <string_view>

namespace sorvik {

// True for a path that does not depend on the current folder: one that begins with "/" on Linux;
// on Windows one with a drive (":") or one that begins with "\" or "/".
bool IsAbsolutePath(std::string_view path);

// Where the file-name part of `path` begins: after its last separator (on Windows also after a
// drive's ":"), never inside a double-byte character; 0 when the path has none.
std::size_t FileNameStart(std::string_view path);

// A path read as text from a code page 932 file (an ini file's value) in the bytes the file system
// names it by: on Linux its UTF-8 form, on Windows the bytes as they are (every file call
// converts them).
std::string PathOfIniText(std::string_view text);

// True for an existing regular file (following links, as opening it would).
bool FileExists(const std::string& path);

// Makes the folder with every missing parent; 0 when it is there afterwards, else the system's
// error number (a file in the way, no permission).
int CreateFolders(const std::string& path);

// Appends `bytes` at the end of the file, creating it when missing; every write lands at the end
// even when another program appends in between. Throws EFileError naming the file.
void AppendToFile(const std::string& path, std::string_view bytes);

// Replaces `target` with a copy of `source` in one step (a copy beside the target, made new under
// a name nobody can plant ahead, then moved over it), so the target is always either its old content or the new one,
// never part of it. Returns false, leaving the target as it was, when the copy or the move fails.
bool ReplaceWithCopy(const std::string& source, const std::string& target);

}  // namespace sorvik
