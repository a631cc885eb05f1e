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

// Nothing for a text that is not exactly of that form: damaged, cut short, of another version, or
// with a pending line that holds a CR or an LF (no line Sorvik writes does).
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
