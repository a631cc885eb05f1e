// Reading an issue's lines back from the end of the book master file.
#include "harvest/written_books.h"

#include <cstdint>
#include <optional>

#include "support/durable_file.h"

namespace sorvik {
namespace {

constexpr std::size_t kChunk = 256 * 1024;

bool IsDigits(std::string_view text) {
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

// The date stands between the classification and the pages, and after it come the pages, the
// size and the quoted description: ",<date>,<n>,<n>,\"". The quoted columns before it are not
// escaped and may hold anything, so it is found by that shape, not by counting commas.
bool IsLineOfDate(std::string_view line, std::string_view date) {
  const std::string mark = "," + std::string(date) + ",";
  for (std::size_t at = line.find(mark); at != std::string_view::npos; at = line.find(mark, at + 1)) {
    std::string_view rest = line.substr(at + mark.size());
    const std::size_t pagesEnd = rest.find(',');
    if (pagesEnd == std::string_view::npos || !IsDigits(rest.substr(0, pagesEnd))) continue;
    rest.remove_prefix(pagesEnd + 1);
    const std::size_t sizeEnd = rest.find(',');
    if (sizeEnd == std::string_view::npos || !IsDigits(rest.substr(0, sizeEnd))) continue;
    if (rest.substr(sizeEnd + 1).starts_with("\"")) return true;
  }
  return false;
}

std::string BookKey(std::string_view line) {
  const std::size_t titleStart = line.find("\",\"");
  const std::size_t titleEnd = titleStart == std::string_view::npos ? titleStart : line.find("\",\"", titleStart + 3);
  const std::size_t urlStart = line.rfind(",\"");
  std::string key;
  if (titleEnd != std::string_view::npos) key = line.substr(titleStart + 3, titleEnd - titleStart - 3);
  key += '\n';
  if (urlStart != std::string_view::npos) key += line.substr(urlStart + 2);
  return key;
}

TWrittenBooks TWrittenBooks::FromMasterTail(const std::string& masterPath, std::string_view date) {
  TWrittenBooks written;
  const std::optional<std::uint64_t> size = RegularFileSize(masterPath);
  if (!size) return written;
  // Read backwards a chunk at a time, so a long file costs only its last issue's lines.
  std::uint64_t end = *size;
  std::string tail;  // the bytes from `end` on that are not yet split into lines
  bool first = true;
  for (;;) {
    const std::uint64_t start = end > kChunk ? end - kChunk : 0;
    const std::optional<std::string> chunk = ReadFileRange(masterPath, start, static_cast<std::size_t>(end - start));
    if (!chunk || chunk->size() != end - start) return written;
    tail.insert(0, *chunk);
    end = start;
    if (first) {
      // A last line without its CR LF is not counted: a cut-off append or the host's own line.
      const std::size_t lastBreak = tail.rfind("\r\n");
      if (lastBreak == std::string::npos && end > 0) continue;
      tail.resize(lastBreak == std::string::npos ? 0 : lastBreak + 2);
      first = false;
    }
    // Whole lines from the back: each ends with CR LF and starts after the CR LF before it, or at
    // the file's start.
    while (!tail.empty()) {
      const std::size_t body = tail.size() - 2;
      const std::size_t before = body >= 2 ? tail.rfind("\r\n", body - 2) : std::string::npos;
      if (before == std::string::npos && end > 0) break;  // its start lies further back
      const std::size_t lineStart = before == std::string::npos ? 0 : before + 2;
      const std::string_view line = std::string_view(tail).substr(lineStart, body - lineStart);
      if (!IsLineOfDate(line, date)) return written;
      ++written.books_[BookKey(line)];
      ++written.count_;
      tail.resize(lineStart);
    }
    if (end == 0) return written;
  }
}

bool TWrittenBooks::TakeOne(std::string_view line) {
  auto it = books_.find(BookKey(line));
  if (it == books_.end() || it->second == 0) return false;
  --it->second;
  --count_;
  return true;
}

}  // namespace sorvik
