// Reading the book master file for the lines of one issue, whatever the host or the user did to it.
#include "harvest/record/master_books.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "books/categories.h"
#include "support/files/file_error.h"
#include "support/files/file_primitives.h"
#include "support/text/cp932_marks.h"

namespace sorvik {
namespace {

bool IsNumber(std::string_view text) {
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// ",<name>," for every category: the tenth column stands between two commas, unquoted.
const std::vector<std::string>& CategoryMarks() {
  static const std::vector<std::string> marks = [] {
    std::vector<std::string> all;
    for (const JText& name : CategoryNames) all.push_back("," + name.str() + ",");
    return all;
  }();
  return marks;
}

// Where the twelfth column's ",<date>," stands: it is followed by the pages, the size and the
// opening quote of the description (",<n>,<n>,\""). The quoted columns around it are not escaped
// and may hold anything, so it is found by that shape, not by counting commas; the first such
// place before the detail address counts.
std::size_t DatePosition(std::string_view line, std::string_view date, std::size_t before) {
  const std::string mark = "," + std::string(date) + ",";
  for (std::size_t at = line.find(mark); at != std::string_view::npos && at < before; at = line.find(mark, at + 1)) {
    std::string_view rest = line.substr(at + mark.size());
    const std::size_t pagesEnd = rest.find(',');
    if (pagesEnd == std::string_view::npos || !IsNumber(rest.substr(0, pagesEnd))) continue;
    rest.remove_prefix(pagesEnd + 1);
    const std::size_t sizeEnd = rest.find(',');
    if (sizeEnd == std::string_view::npos || !IsNumber(rest.substr(0, sizeEnd))) continue;
    if (rest.substr(sizeEnd + 1).starts_with("\"")) return at;
  }
  return std::string_view::npos;
}

// The category is the last of the forty names that stands as ",<name>," after the kind code
// (",<number>") and before the date: only the classification, which a page may fill with
// anything, lies between it and the date.
std::optional<std::string> CategoryBefore(std::string_view head) {
  std::size_t best = std::string_view::npos;
  std::size_t bestIndex = 0;
  const std::vector<std::string>& marks = CategoryMarks();
  for (std::size_t i = 0; i < marks.size(); ++i) {
    const std::size_t at = head.rfind(marks[i]);
    if (at == std::string_view::npos || (best != std::string_view::npos && at <= best)) continue;
    const std::size_t kindStart = head.rfind(',', at == 0 ? 0 : at - 1);
    if (at == 0 || kindStart == std::string_view::npos || !IsNumber(head.substr(kindStart + 1, at - kindStart - 1)))
      continue;
    best = at;
    bestIndex = i;
  }
  if (best == std::string_view::npos) return std::nullopt;
  return CategoryNames[bestIndex].str();
}

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

std::size_t FirstLineEnd(std::string_view bytes, std::size_t from) {
  const auto it = std::find_if(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(), IsLineEnd);
  return it == bytes.end() ? std::string_view::npos : static_cast<std::size_t>(it - bytes.begin());
}

std::size_t LastLineEnd(std::string_view bytes) {
  const auto it = std::find_if(bytes.rbegin(), bytes.rend(), IsLineEnd);
  return it == bytes.rend() ? std::string_view::npos : static_cast<std::size_t>(bytes.rend() - it) - 1;
}

}  // namespace

TMasterKey ListedBookKey(std::string_view category, std::string_view detailUrl) {
  std::string url(detailUrl);
  std::replace(url.begin(), url.end(), kEndOfFileByte, ' ');
  return TMasterKey{std::string(category), std::move(url)};
}

std::optional<TMasterKey> KeyOfMasterLine(std::string_view line, std::string_view date) {
  if (line.size() < 4 || line.back() != '"') return std::nullopt;
  // The detail address is the last quoted column. Should an address itself hold "\",\"", the key
  // is its tail after that, the same tail each time the book is written.
  // The separator ends before the closing quote, which is the line's own last byte.
  const std::size_t urlSeparator = line.rfind("\",\"", line.size() - 4);
  if (urlSeparator == std::string_view::npos) return std::nullopt;
  const std::size_t datePosition = DatePosition(line, date, urlSeparator);
  if (datePosition == std::string_view::npos) return std::nullopt;
  std::optional<std::string> category = CategoryBefore(line.substr(0, datePosition + 1));
  if (!category) return std::nullopt;
  return TMasterKey{std::move(*category),
                    std::string(line.substr(urlSeparator + 3, line.size() - 1 - (urlSeparator + 3)))};
}

// Only the lines that hold the date are looked at, found with one search over the
// buffer, so the cost of a long file is its reading and that search, not the parsing of its
// other issues' lines.
void TMasterBooks::AddLinesOf(std::string_view complete, std::string_view date) {
  const std::string mark = "," + std::string(date) + ",";
  const std::boyer_moore_horspool_searcher searcher(mark.begin(), mark.end());
  std::size_t from = 0;
  while (from < complete.size()) {
    const auto hit = std::search(complete.begin() + static_cast<std::ptrdiff_t>(from), complete.end(), searcher);
    if (hit == complete.end()) return;
    const std::size_t at = static_cast<std::size_t>(hit - complete.begin());
    const std::size_t before = complete.find_last_of("\r\n", at);
    const std::size_t lineStart = before == std::string_view::npos ? 0 : before + 1;
    std::size_t lineEnd = complete.find_first_of("\r\n", at);
    if (lineEnd == std::string_view::npos) lineEnd = complete.size();
    if (std::optional<TMasterKey> key = KeyOfMasterLine(complete.substr(lineStart, lineEnd - lineStart), date)) {
      ++books_[std::move(*key)];
      ++count_;
    }
    from = lineEnd;
  }
}

TMasterBooks TMasterBooks::FromFile(const std::string& path, std::string_view date,
                                    const std::function<bool()>& keepGoing) {
  TMasterBooks books;
  if (ProbePath(path).Kind == TPathKind::Missing) return books;
  try {
    const TFileHandle file(path, TOpenMode::Read);
    // The bytes read and not yet split into whole lines: at most one line and one read.
    std::string buffer;
    buffer.reserve(2 * kReadSize);
    std::uint64_t offset = 0;
    bool passingOver = false;  // inside a line longer than kLongestLine
    for (;;) {
      if (keepGoing && !keepGoing()) {
        books.outcome_ = Interrupted;
        return books;
      }
      const std::size_t start = buffer.size();
      buffer.resize(start + kReadSize);
      const std::size_t n = file.ReadAt(buffer.data() + start, kReadSize, offset);
      buffer.resize(start + n);
      offset += n;
      if (n == 0) {
        if (!passingOver) books.AddLinesOf(buffer, date);  // a last line without a line end
        return books;
      }
      // What was kept from the reads before holds no line end, so only the new bytes are searched.
      const std::size_t firstEnd = FirstLineEnd(buffer, start);
      if (firstEnd == std::string::npos) {
        if (buffer.size() > kLongestLine) {
          buffer.clear();
          passingOver = true;
        }
        continue;
      }
      if (passingOver || firstEnd > kLongestLine) buffer.erase(0, firstEnd);
      passingOver = false;
      const std::size_t lastEnd = LastLineEnd(buffer);
      books.AddLinesOf(std::string_view(buffer).substr(0, lastEnd + 1), date);
      buffer.erase(0, lastEnd + 1);
    }
  } catch (const EFileError& e) {
    books.outcome_ = Unreadable;
    books.problem_ = e.what();
    books.books_.clear();
    books.count_ = 0;
  }
  return books;
}

bool TMasterBooks::TakeOne(const TMasterKey& key) {
  auto it = books_.find(key);
  if (it == books_.end() || it->second == 0) return false;
  --it->second;
  --count_;
  return true;
}

}  // namespace sorvik
