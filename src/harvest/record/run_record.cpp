// The run record's text form: written in one piece, read back strictly, anything else refused.
#include "harvest/record/run_record.h"

#include <charconv>
#include <cstdio>
#include <limits>
#include <vector>

#include "support/files/file_names.h"
#include "support/files/path_join.h"

namespace sorvik {
namespace {

constexpr std::string_view kFirstLine = "Sorvik run record 3";
constexpr std::string_view kWholeFormLine = "Sorvik run record 2";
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

std::uint64_t HashBytes(std::string_view bytes, std::uint64_t start) {
  std::uint64_t hash = start;
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

namespace {

void AppendCategory(std::string& text, int index, const TCategoryProgress& c) {
  text.append("category ").append(std::to_string(index));
  if (c.Done) {
    text.append(" done\n");
  } else {
    text.append(" next ").append(std::to_string(c.NextEntry)).append("\n");
  }
}

void AppendPending(std::string& text, const TPendingBook& p) {
  text.append("pending ").append(std::to_string(p.Category)).append(" ").append(std::to_string(p.Entry));
  text.append(" ").append(std::to_string(p.Offset)).append(" ").append(std::to_string(p.Line.size()));
  text.append("\n").append(p.Line).append("\n");
}

void AppendCheck(std::string& text, std::size_t from, std::uint64_t seed) {
  const std::uint64_t check = HashBytes(std::string_view(text).substr(from), seed);
  text.append("check ").append(Hex16(check)).append("\n");
}

bool SameProgress(const TCategoryProgress& a, const TCategoryProgress& b) {
  return a.Begun == b.Begun && a.Done == b.Done && (a.Done || a.NextEntry == b.NextEntry);
}

// The items a snapshot and an entry share, up to the check line: what they say is put into
// `record`. An entry names only what changed, and its pending book (or none) replaces the one
// before. Categories come in table order, each once; the pending book is the next entry of a
// category still open. Gives the check line's words and where it begins, or nothing.
struct TCheckLine {
  std::uint64_t Check = 0;
  std::size_t Start = 0;
};
std::optional<TCheckLine> ReadItems(Reader& in, TRunRecord& record, bool snapshot) {
  if (snapshot) {
    auto line = in.Line();
    if (line == "state complete") {
      record.Complete = true;
    } else if (line != "state open") {
      return std::nullopt;
    }
  }
  int lastCategory = -1;
  bool stateSeen = snapshot;
  std::optional<TPendingBook> pending;
  for (;;) {
    const std::size_t lineStart = in.Position();
    auto line = in.Line();
    if (!line) return std::nullopt;
    const auto words = Words(*line);
    if (words[0] == "category" && !pending) {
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
        c.Done = false;
        c.NextEntry = static_cast<int>(*next);
      } else {
        return std::nullopt;
      }
    } else if (words[0] == "pending" && words.size() == 5 && !pending) {
      auto category = Decimal(words[1], kCategoryCount - 1);
      auto entry = Decimal(words[2], kMaxInt);
      auto offset = Decimal(words[3], std::numeric_limits<std::int64_t>::max());
      auto length = Decimal(words[4], kLongestPendingLine);
      if (!category || !entry || !offset || !length) return std::nullopt;
      auto bytes = in.Bytes(static_cast<std::size_t>(*length));
      if (!bytes || bytes->find_first_of("\r\n") != std::string_view::npos) return std::nullopt;
      const TCategoryProgress& c = record.Categories[*category];
      if (!c.Begun || c.Done || c.NextEntry != static_cast<int>(*entry)) return std::nullopt;
      pending = TPendingBook{static_cast<int>(*category), static_cast<int>(*entry), *offset, std::string(*bytes)};
    } else if (!snapshot && !stateSeen && !pending && (*line == "state complete" || *line == "state open")) {
      stateSeen = true;
      record.Complete = *line == "state complete";
    } else if (words[0] == "check" && words.size() == 2) {
      auto check = Hex(words[1]);
      if (!check) return std::nullopt;
      record.Pending = std::move(pending);
      return TCheckLine{*check, lineStart};
    } else {
      return std::nullopt;
    }
  }
}

// The longest entry the writer appends: a pending line and a few short lines.
constexpr std::uint64_t kLongestEntry = kLongestPendingLine + (16 << 10);

enum class TEntryRead { Taken, TornTail, Damaged };

// One entry from `at` on, put into `record` when its check holds: "entry <length>", a line break,
// then `length` bytes ending with its check line, whose hash goes on from the check before it.
TEntryRead ReadEntry(std::string_view text, std::size_t& at, std::uint64_t& lastCheck, TRunRecord& record) {
  const std::string_view rest = text.substr(at);
  const std::size_t headEnd = rest.find('\n');
  // Cut in its first line, or short of the length that line gives: an append the kill or the
  // power cut did not let finish.
  if (headEnd == std::string_view::npos) return TEntryRead::TornTail;
  const auto words = Words(rest.substr(0, headEnd));
  const auto length = words.size() == 2 && words[0] == "entry" ? Decimal(words[1], kLongestEntry) : std::nullopt;
  if (!length) return TEntryRead::Damaged;
  if (rest.size() - headEnd - 1 < *length) return TEntryRead::TornTail;
  const std::size_t size = headEnd + 1 + static_cast<std::size_t>(*length);
  const std::string_view entry = rest.substr(0, size);
  // Whatever fails in an entry the text ends with is an append that did not reach the disk
  // whole; bytes after a failing entry mean the file was damaged, not cut.
  const TEntryRead failed = size == rest.size() ? TEntryRead::TornTail : TEntryRead::Damaged;
  Reader in(entry);
  in.Line();
  TRunRecord next = record;
  const std::optional<TCheckLine> check = ReadItems(in, next, false);
  if (!check || !in.AtEnd() || check->Check != HashBytes(entry.substr(0, check->Start), lastCheck)) return failed;
  record = std::move(next);
  lastCheck = check->Check;
  at += size;
  return TEntryRead::Taken;
}

}  // namespace

std::string FormatRunRecord(const TRunRecord& record) {
  std::string text;
  text.reserve(256 + (record.Pending ? record.Pending->Line.size() : 0));
  text.append(kFirstLine).append("\n");
  text.append("issue ").append(std::to_string(record.IssueNumber)).append(" ").append(record.IssueDate);
  text.append(record.Complete ? "\nstate complete\n" : "\nstate open\n");
  for (int i = 0; i < kCategoryCount; ++i) {
    if (record.Categories[i].Begun) AppendCategory(text, i, record.Categories[i]);
  }
  if (record.Pending) AppendPending(text, *record.Pending);
  AppendCheck(text, 0, kHashStart);
  return text;
}

std::string FormatRunRecordEntry(const TRunRecord& before, const TRunRecord& after, std::uint64_t lastCheck) {
  std::string body;
  body.reserve(128 + (after.Pending ? after.Pending->Line.size() : 0));
  for (int i = 0; i < kCategoryCount; ++i) {
    const TCategoryProgress& c = after.Categories[i];
    if (c.Begun && !SameProgress(c, before.Categories[i])) AppendCategory(body, i, c);
  }
  if (after.Complete != before.Complete) body.append(after.Complete ? "state complete\n" : "state open\n");
  if (after.Pending) AppendPending(body, *after.Pending);
  // The check line is as long in every entry: "check " and 16 digits and a line break.
  std::string text = "entry " + std::to_string(body.size() + 23) + "\n" + body;
  AppendCheck(text, 0, lastCheck);
  return text;
}

std::uint64_t EndingCheck(std::string_view text) {
  if (text.size() < 17) return 0;
  return Hex(text.substr(text.size() - 17, 16)).value_or(0);
}

std::optional<TRunRecord> ParseRunRecord(std::string_view text) {
  Reader in(text);
  TRunRecord record;
  const std::optional<std::string_view> first = in.Line();
  // Version 2 is the record replaced whole at every step, as earlier runs left it: it reads as
  // the snapshot alone.
  const bool journal = first == kFirstLine;
  if (!journal && first != kWholeFormLine) return std::nullopt;

  auto line = in.Line();
  if (!line) return std::nullopt;
  auto words = Words(*line);
  if (words.size() != 3 || words[0] != "issue") return std::nullopt;
  // An issue a run could be named by: a number from 1 on, and a date of eight digits.
  auto number = Decimal(words[1], kMaxInt);
  if (!number || *number == 0 || words[2].size() != 8 || !Decimal(words[2], 99999999)) return std::nullopt;
  record.IssueNumber = static_cast<std::int32_t>(*number);
  record.IssueDate = std::string(words[2]);

  const std::optional<TCheckLine> check = ReadItems(in, record, true);
  if (!check || check->Check != HashBytes(text.substr(0, check->Start))) return std::nullopt;
  if (!journal) return in.AtEnd() ? std::optional<TRunRecord>(record) : std::nullopt;

  std::size_t at = in.Position();
  std::uint64_t lastCheck = check->Check;
  while (at < text.size()) {
    switch (ReadEntry(text, at, lastCheck, record)) {
      case TEntryRead::Taken:
        break;
      case TEntryRead::TornTail:
        return record;
      case TEntryRead::Damaged:
        return std::nullopt;
    }
  }
  return record;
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
