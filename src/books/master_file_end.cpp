// Where an end-of-file byte cuts the book master file, and what the next line begins with.
#include "books/master_file_end.h"

#include <algorithm>

#include "support/text/cp932_marks.h"

namespace sorvik {

// Files kept by older tools may end with a 0x1A end-of-file byte (and padding after it); a line
// appended behind it would be invisible to readers that stop there.
std::size_t BytesBeforeEndOfFileMark(std::string_view tail) {
  return static_cast<std::size_t>(std::find(tail.begin(), tail.end(), kEndOfFileByte) - tail.begin());
}

// A last line left without its line end (by an editor, a cut at the mark, or a crash in the
// middle of a write) would have the new line glued to it, making one line of too many columns.
// A bare LF ends a line for the host's reader as CR LF does; a lone CR is half of one.
std::string LineStartAfter(std::string_view tail) {
  if (tail.empty() || tail.back() == '\n') return "";
  return tail.back() == '\r' ? "\n" : "\r\n";
}

std::string MasterFileLine(std::string_view lineStart, std::string_view line) {
  std::string whole;
  whole.reserve(lineStart.size() + line.size() + 2);
  whole.append(lineStart).append(line).append("\r\n");
  return whole;
}

}  // namespace sorvik
