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
  int NextEntry = 0;   // every entry before this one is written, or had nothing to write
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
  // The new-release index the issue was recognised by.
  std::uint64_t IndexSize = 0;
  std::uint64_t IndexHash = 0;
  // A run came through every ticked category without a failure, a stop or a skip.
  bool Complete = false;
  std::array<TCategoryProgress, kCategoryCount> Categories{};
  std::optional<TPendingBook> Pending;

  bool OfIndex(std::string_view index) const;
  // Categories ticked by a run of this issue and not scanned to their end.
  int UnfinishedCategories() const;
};

// A 64-bit FNV-1a hash: enough to tell one week's index from another's, not a defence against
// anyone forging one.
std::uint64_t HashBytes(std::string_view bytes);

// The text form, one item a line, ending with a check line over everything before it:
//   Sorvik run record 1
//   index <bytes> <hash, 16 hex digits>
//   state open | state complete
//   category <index> done | category <index> next <entry>      (begun categories only)
//   pending <category> <entry> <offset> <length>, a line break, the line's bytes, a line break
//   check <hash of the bytes above, 16 hex digits>
std::string FormatRunRecord(const TRunRecord& record);

// Nothing for a text that is not exactly of that form: damaged, cut short, or of another version.
std::optional<TRunRecord> ParseRunRecord(std::string_view text);

enum class TPendingLine {
  Written,      // the line and its CR LF stand at the offset (a CR LF the append put first allowed)
  HalfWritten,  // the file ends within the line: the append was cut short
  Missing,      // anything else
};

// How many bytes from the pending offset on FindPendingLine needs to see.
std::size_t PendingProbeLength(const TPendingBook& pending);

// Where the pending line was to go, the book master file holds `probe` (its bytes from the offset
// on, at most PendingProbeLength) and ends at `fileSize`.
TPendingLine FindPendingLine(const TPendingBook& pending, std::string_view probe, std::uint64_t fileSize);

}  // namespace sorvik
