// The latest issue a data folder has begun, kept beside the record so that losing the record does not undo it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sorvik {

// Below the data folder, beside the record.
inline constexpr const char* kIssueMarkFile = "old/sorvik.issue";
std::string IssueMarkPath(const std::string& dataDir);

// An issue as its index heading names it: the number, and the date its book lines carry
// (yyyymmdd), which is the date of the heading under which a run first began it.
struct TIssueName {
  std::int32_t Number = 0;
  std::string Date;
};

// The mark is three lines, replaced whole when a run begins an issue later than the one it names:
//   Sorvik issue 1
//   issue <number> <yyyymmdd>
//   check <hash of the lines above, 16 hex digits>
std::string FormatIssueMark(const TIssueName& issue);
// Nothing for a text of any other form: a damaged mark is no mark, and the record and the book
// master file still stand.
std::optional<TIssueName> ParseIssueMark(std::string_view text);

// The mark at `path`, nothing when it is missing or unreadable.
std::optional<TIssueName> ReadIssueMark(const std::string& path);
// False when it could not be put in place; the old one then stays.
bool WriteIssueMark(const std::string& path, const TIssueName& issue);

}  // namespace sorvik
