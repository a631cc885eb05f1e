// The record of how far the harvest of one issue has come, its text form, and the check of its last book.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "books/categories.h"

namespace sorvik {

// kRunRecordFile below the data folder: in the "old" folder, beside the saved index.
std::string RunRecordPath(const std::string& dataDir);

struct TCategoryProgress {
  bool Begun = false;  // ticked when a run of this issue came to it
  bool Done = false;   // its list page was scanned to its end
  // Every entry before this one is written, or had nothing to write, but for books left due in a
  // run cut off before its end, which the master file's check finds missing.
  int NextEntry = 0;
};

// The book whose line was about to be appended when the record was last written: whether the line
// got there is read from the book master file itself.
struct TPendingBook {
  int Category = 0;
  int Entry = 0;
  std::uint64_t Offset = 0;  // the book master file's size just before the append
  std::string Line;          // without its CR LF
};

struct TRunRecord {
  // The issue, as the index page's heading names it: its number, and the release date less six
  // days that its book lines carry (yyyymmdd). An index edited under the same heading is the same
  // issue.
  std::int32_t IssueNumber = 0;
  std::string IssueDate;
  // A run came through every ticked category without a failure, a stop or a skip.
  bool Complete = false;
  std::array<TCategoryProgress, kCategoryCount> Categories{};
  std::optional<TPendingBook> Pending;

  bool OfIssue(std::int32_t number, std::string_view date) const;
  // Categories ticked by a run of this issue and not scanned to their end.
  int UnfinishedCategories() const;
};

// A 64-bit FNV-1a hash: enough to tell a damaged record from a whole one, not a defence against
// anyone forging one. `start` lets a hash go on from an earlier one.
inline constexpr std::uint64_t kHashStart = 0xcbf29ce484222325ULL;
std::uint64_t HashBytes(std::string_view bytes, std::uint64_t start = kHashStart);

// The record is a journal: a snapshot, written whole when a run begins, then one entry appended
// for each step since. The snapshot, one item a line, ends with a check line over everything
// before it:
//   Sorvik run record 3
//   issue <number> <yyyymmdd>
//   state open | state complete
//   category <index> done | category <index> next <entry>      (begun categories only)
//   pending <category> <entry> <offset> <length>, a line break, the line's bytes, a line break
//   check <hash of the bytes above, 16 hex digits>
std::string FormatRunRecord(const TRunRecord& record);

// An entry, appended after the snapshot or the entry before it, says what changed from `before`
// (what the record on the disk says) to `after`:
//   entry <length of the rest of the entry, its check line included>
//   category ... (only those that changed, in table order)
//   state complete | state open                                  (when it changed)
//   pending ... (the book whose line comes next; without it, none is pending)
//   check <hash of the entry's bytes above, going on from `lastCheck`>
// Chained so, an entry read anywhere but right after the one it was written after fails its check.
std::string FormatRunRecordEntry(const TRunRecord& before, const TRunRecord& after, std::uint64_t lastCheck);
// The check a snapshot or an entry ends with: where the next entry's check goes on from.
std::uint64_t EndingCheck(std::string_view text);

// The longest pending line the record takes. A book line is built from one list line and one
// detail page, each within the HTTP client's page bound (8 MiB), and only a few of its columns
// repeat a piece, so no line the writer appends comes near it. Were one ever longer, the next run
// would find the record unreadable and settle the issue from the master file's tail, which
// costs fetches, never a line.
inline constexpr std::uint64_t kLongestPendingLine = 64u << 20;

// The state the snapshot and its entries give. A last entry cut short or failing its check is an
// append that never reached the disk whole: the state before it is taken, and its book's line was
// never appended (that waits for the entry's sync). Version 2, the snapshot alone as records were
// once kept, reads as it is. Nothing for a text that is not of that form: a snapshot damaged or
// cut short, another version, a pending line that holds a CR or an LF (no line Sorvik writes
// does), or an entry failing with more bytes after it (the file was damaged where no append was
// in progress, and the entries after it may count lines the state before it does not).
std::optional<TRunRecord> ParseRunRecord(std::string_view text);

enum class TPendingLine {
  Written,      // the line and its CR LF stand at the offset (after the CR LF the append puts first
                // where the file's last line had none)
  HalfWritten,  // the file ends within what the append writes: the append was cut short, and the
                // bytes from the offset on are ours to cut
  Missing,      // anything else: nothing there is ours
  Refused,      // the record names a place no append of ours could have begun: not a line start
                // of the file, or past its end. The record is taken as unreadable.
};

// The part of the book master file FindPendingLine looks at: from `start`, `length` bytes (fewer
// at the end of the file): the two bytes before the pending offset (fewer near the file's start)
// and the bytes from the offset on that the append could have written.
struct TPendingWindow {
  std::uint64_t start = 0;
  std::size_t length = 0;
};
TPendingWindow PendingWindow(const TPendingBook& pending);

// Where the pending line was to go: `window` holds the book master file's bytes of
// PendingWindow(pending) (fewer at its end), and the file ends at `fileSize`. A line start is the
// file's start, the byte after a CR LF, or an end of the file without one (where the end-of-file
// cut left it, or the host's last line), where the append puts a CR LF first.
TPendingLine FindPendingLine(const TPendingBook& pending, std::string_view window, std::uint64_t fileSize);

}  // namespace sorvik
