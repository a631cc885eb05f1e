// The run record's text form: written in one piece, read back strictly, anything else refused.
#include "harvest/run_record.h"

#include <charconv>
#include <cstdio>
#include <limits>
#include <vector>

#include "support/file_names.h"
#include "support/path_join.h"

namespace sorvik {
namespace {

constexpr std::string_view kFirstLine = "Sorvik run record 2";
const std::string kLineEnd = "\r\n";

std::string Hex16(std::uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

// Reads the text line by line; every line must end with "\n".
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  std::optional<std::string_view> Line() {
    std::size_t end = text_.find('\n', at_);
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view line = text_.substr(at_, end - at_);
    at_ = end + 1;
    return line;
  }
  std::optional<std::string_view> Bytes(std::size_t n) {
    if (text_.size() - at_ < n + 1 || text_[at_ + n] != '\n') return std::nullopt;
    std::string_view bytes = text_.substr(at_, n);
    at_ += n + 1;
    return bytes;
  }
  std::size_t Position() const { return at_; }
  bool AtEnd() const { return at_ == text_.size(); }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

// The line's words, split at single blanks.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t from = 0;
  for (std::size_t blank = line.find(' '); blank != std::string_view::npos; blank = line.find(' ', from)) {
    words.push_back(line.substr(from, blank - from));
    from = blank + 1;
  }
  words.push_back(line.substr(from));
  return words;
}

// Plain decimal digits only, no sign, no blanks, within `max`.
std::optional<std::uint64_t> Decimal(std::string_view word, std::uint64_t max) {
  if (word.empty() || word.size() > 20) return std::nullopt;
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value, 10);
  if (ec != std::errc() || end != word.data() + word.size() || value > max) return std::nullopt;
  return value;
}

std::optional<std::uint64_t> Hex(std::string_view word) {
  if (word.size() != 16) return std::nullopt;
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value, 16);
  if (ec != std::errc() || end != word.data() + word.size()) return std::nullopt;
  // from_chars takes capitals too; the record is written in small letters only.
  if (Hex16(value) != word) return std::nullopt;
  return value;
}

constexpr std::uint64_t kMaxInt = static_cast<std::uint64_t>(std::numeric_limits<int>::max());

}  // namespace

std::string RunRecordPath(const std::string& dataDir) { return JoinPath(dataDir, kRunRecordFile); }

bool TRunRecord::OfIssue(std::int32_t number, std::string_view date) const {
  return IssueNumber == number && IssueDate == date;
}

int TRunRecord::UnfinishedCategories() const {
  int n = 0;
  for (const TCategoryProgress& c : Categories) n += c.Begun && !c.Done ? 1 : 0;
  return n;
}

std::uint64_t HashBytes(std::string_view bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

std::string FormatRunRecord(const TRunRecord& record) {
  std::string text;
  text.reserve(256 + (record.Pending ? record.Pending->Line.size() : 0));
  text.append(kFirstLine).append("\n");
  text.append("issue ").append(std::to_string(record.IssueNumber)).append(" ").append(record.IssueDate);
  text.append(record.Complete ? "\nstate complete\n" : "\nstate open\n");
  for (int i = 0; i < kCategoryCount; ++i) {
    const TCategoryProgress& c = record.Categories[i];
    if (!c.Begun) continue;
    text.append("category ").append(std::to_string(i));
    if (c.Done) {
      text.append(" done\n");
    } else {
      text.append(" next ").append(std::to_string(c.NextEntry)).append("\n");
    }
  }
  if (const auto& p = record.Pending) {
    text.append("pending ").append(std::to_string(p->Category)).append(" ").append(std::to_string(p->Entry));
    text.append(" ").append(std::to_string(p->Offset)).append(" ").append(std::to_string(p->Line.size()));
    text.append("\n").append(p->Line).append("\n");
  }
  const std::uint64_t check = HashBytes(text);
  text.append("check ").append(Hex16(check)).append("\n");
  return text;
}

std::optional<TRunRecord> ParseRunRecord(std::string_view text) {
  Reader in(text);
  TRunRecord record;
  if (in.Line() != kFirstLine) return std::nullopt;

  auto line = in.Line();
  if (!line) return std::nullopt;
  auto words = Words(*line);
  if (words.size() != 3 || words[0] != "issue") return std::nullopt;
  // An issue a run could be named by: a number from 1 on, and a date of eight digits.
  auto number = Decimal(words[1], kMaxInt);
  if (!number || *number == 0 || words[2].size() != 8 || !Decimal(words[2], 99999999)) return std::nullopt;
  record.IssueNumber = static_cast<std::int32_t>(*number);
  record.IssueDate = std::string(words[2]);

  line = in.Line();
  if (line == "state complete") {
    record.Complete = true;
  } else if (line != "state open") {
    return std::nullopt;
  }

  int lastCategory = -1;
  for (;;) {
    const std::size_t lineStart = in.Position();
    line = in.Line();
    if (!line) return std::nullopt;
    words = Words(*line);
    if (words[0] == "category") {
      // In table order, each once: what the writer gives, and what lets a damaged copy show.
      auto index = words.size() >= 3 ? Decimal(words[1], kCategoryCount - 1) : std::nullopt;
      if (!index || static_cast<int>(*index) <= lastCategory) return std::nullopt;
      lastCategory = static_cast<int>(*index);
      TCategoryProgress& c = record.Categories[*index];
      c.Begun = true;
      if (words.size() == 3 && words[2] == "done") {
        c.Done = true;
      } else if (words.size() == 4 && words[2] == "next") {
        auto next = Decimal(words[3], kMaxInt);
        if (!next) return std::nullopt;
        c.NextEntry = static_cast<int>(*next);
      } else {
        return std::nullopt;
      }
    } else if (words[0] == "pending" && words.size() == 5 && !record.Pending) {
      auto category = Decimal(words[1], kCategoryCount - 1);
      auto entry = Decimal(words[2], kMaxInt);
      auto offset = Decimal(words[3], std::numeric_limits<std::int64_t>::max());
      auto length = Decimal(words[4], kLongestPendingLine);
      if (!category || !entry || !offset || !length) return std::nullopt;
      auto bytes = in.Bytes(static_cast<std::size_t>(*length));
      if (!bytes || bytes->find_first_of("\r\n") != std::string_view::npos) return std::nullopt;
      // The pending book is the next entry of a category still open.
      const TCategoryProgress& c = record.Categories[*category];
      if (!c.Begun || c.Done || c.NextEntry != static_cast<int>(*entry)) return std::nullopt;
      record.Pending =
          TPendingBook{static_cast<int>(*category), static_cast<int>(*entry), *offset, std::string(*bytes)};
    } else if (words[0] == "check" && words.size() == 2) {
      auto check = Hex(words[1]);
      if (!check || *check != HashBytes(text.substr(0, lineStart)) || !in.AtEnd()) return std::nullopt;
      return record;
    } else {
      return std::nullopt;
    }
  }
}

TPendingWindow PendingWindow(const TPendingBook& pending) {
  const std::uint64_t before = pending.Offset < kLineEnd.size() ? pending.Offset : kLineEnd.size();
  return {pending.Offset - before,
          static_cast<std::size_t>(before) + kLineEnd.size() + pending.Line.size() + kLineEnd.size()};
}

TPendingLine FindPendingLine(const TPendingBook& pending, std::string_view window, std::uint64_t fileSize) {
  if (pending.Offset > fileSize) return TPendingLine::Refused;
  const std::size_t beforeLength = static_cast<std::size_t>(pending.Offset - PendingWindow(pending).start);
  if (window.size() < beforeLength) return TPendingLine::Refused;
  const std::string_view before = window.substr(0, beforeLength);
  const std::string_view probe = window.substr(beforeLength);
  const bool afterLineEnd = pending.Offset == 0 || before == kLineEnd;
  // Where the file's last line had no CR LF, the append puts one first: the offset is then the end
  // the file had, and anything found there begins with that CR. Bytes there that do not were in
  // the middle of a line already, and no append of ours began there.
  if (!afterLineEnd && !probe.empty() && probe.front() != '\r') return TPendingLine::Refused;
  const std::string written = (afterLineEnd ? std::string() : kLineEnd) + pending.Line + kLineEnd;
  if (probe.starts_with(written)) return TPendingLine::Written;
  const bool endsInProbe = fileSize == pending.Offset + probe.size();
  // A CR LF alone at the end could as well be the host's: it is left, and an append after it
  // writes the same bytes as one after ours.
  const bool ambiguousBreak = !afterLineEnd && probe == kLineEnd;
  if (endsInProbe && !probe.empty() && probe.size() < written.size() && std::string_view(written).starts_with(probe) &&
      !ambiguousBreak) {
    return TPendingLine::HalfWritten;
  }
  return TPendingLine::Missing;
}

}  // namespace sorvik
