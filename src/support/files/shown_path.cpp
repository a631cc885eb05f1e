// Taking "<name>/.." out of paths shown to the user, where the system would read it the same way.
#include "support/files/shown_path.h"

#include <vector>

#include "support/files/file_primitives.h"
#include "support/text/cp932.h"

namespace sorvik {
namespace {

bool IsSeparator(TPathStyle style, char c) { return c == '/' || (style == TPathStyle::Windows && c == '\\'); }

// The segments of `path`, split at separators that are no second byte of a double-byte character.
std::vector<std::string> Segments(TPathStyle style, std::string_view path) {
  std::vector<std::string> segments(1);
  for (std::size_t i = 0; i < path.size();) {
    const std::size_t length = style == TPathStyle::Windows ? CharLengthAt(path, i) : 1;
    if (length == 1 && IsSeparator(style, path[i])) {
      segments.emplace_back();
    } else {
      segments.back().append(path.substr(i, length));
    }
    i += length;
  }
  return segments;
}

}  // namespace

std::string ShownPathIn(TPathStyle style, std::string_view path,
                        const std::function<bool(const std::string&)>& isLink) {
  if (path.find("..") == std::string_view::npos) return std::string(path);
  const char separator = style == TPathStyle::Windows ? '\\' : '/';
  if (style == TPathStyle::Windows && path.size() >= 2 && IsSeparator(style, path[0]) && IsSeparator(style, path[1]))
    return std::string(path);
  // The root stays as it is: "/" or "\", or a drive with or without its separator.
  const std::size_t drive = style == TPathStyle::Windows && path.size() >= 2 && path[1] == ':' ? 2 : 0;
  std::string_view rest = path.substr(drive);
  const bool fromRoot = !rest.empty() && IsSeparator(style, rest[0]);
  while (!rest.empty() && IsSeparator(style, rest[0])) rest.remove_prefix(1);
  const std::string root = std::string(path.substr(0, drive)) + (fromRoot ? std::string(1, separator) : std::string());
  const bool trailing = !rest.empty() && IsSeparator(style, rest.back());
  std::vector<std::string> kept;
  const auto joined = [&] {
    std::string out = root;
    for (std::size_t i = 0; i < kept.size(); ++i) {
      if (i > 0) out += separator;
      out += kept[i];
    }
    return out;
  };
  for (const std::string& segment : Segments(style, rest)) {
    if (segment.empty() || segment == ".") continue;
    if (segment == ".." && !kept.empty() && kept.back() != ".." && !isLink(joined())) {
      kept.pop_back();
    } else if (segment == ".." && kept.empty() && !root.empty()) {
      // Above the root is the root.
    } else {
      kept.push_back(segment);
    }
  }
  std::string out = joined();
  if (trailing && !kept.empty()) out += separator;
  if (out.empty()) out = ".";
  return out;
}

std::string ShownPath(std::string_view path) {
  return ShownPathIn(kHostPathStyle, path, [](const std::string& p) { return FollowedLink(p) != p; });
}

}  // namespace sorvik
