// Joining a folder and one of the program's relative names with the platform's separator.
#include "support/files/path_join.h"

#include "support/files/files.h"

namespace sorvik {

std::string JoinPath(std::string_view folder, std::string_view relative) {
  std::string path;
  path.reserve(folder.size() + 1 + relative.size());
  path.append(folder);
  // FileNameStart tells a separator at the end from the second byte of a double-byte character.
  // After a lone drive colon one still goes in: "D:" followed by a name is relative to the
  // current folder of drive D (on Linux a colon is no separator at all).
  if (!folder.empty() && (FileNameStart(folder) != folder.size() || folder.back() == ':')) path += kPathSeparator;
  for (char c : relative) path += c == '/' ? kPathSeparator : c;
  return path;
}

}  // namespace sorvik
