// The issue mark's text form and its file.
#include "harvest/record/issue_mark.h"

#include <cstdio>

#include "harvest/record/run_record.h"
#include "support/files/durable_file.h"
#include "support/files/path_join.h"

namespace sorvik {
namespace {

// Compared byte for byte when a mark is read, so changing this text turns every mark already on
// disk into no mark.
constexpr std::string_view kHeader = "Sorvik issue 1\n";
// A mark is a few dozen bytes; a larger file under its name is none of ours.
constexpr std::uint64_t kLargestMark = 256;

bool IsDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// The line takes 6 + 16 + 1 characters and the closing null, 24 of the 32 bytes.
std::string CheckLine(std::string_view body) {
  char line[32];
  std::snprintf(line, sizeof line, "check %016llx\n", static_cast<unsigned long long>(HashBytes(body)));
  return line;
}

}  // namespace

std::string IssueMarkPath(const std::string& dataDir) { return JoinPath(dataDir, kIssueMarkFile); }

std::string FormatIssueMark(const TIssueName& issue) {
  std::string body(kHeader);
  body += "issue " + std::to_string(issue.Number) + " " + issue.Date + "\n";
  return body + CheckLine(body);
}

std::optional<TIssueName> ParseIssueMark(std::string_view text) {
  if (!text.starts_with(kHeader)) return std::nullopt;
  // The header holds no "check ", so checkAt is never below its size and the subtraction further
  // down cannot wrap. Comparing the whole tail also refuses anything after the check line.
  const std::size_t checkAt = text.rfind("check ");
  if (checkAt == std::string_view::npos || text.substr(checkAt) != CheckLine(text.substr(0, checkAt)))
    return std::nullopt;
  std::string_view line = text.substr(kHeader.size(), checkAt - kHeader.size());
  if (!line.starts_with("issue ") || !line.ends_with("\n")) return std::nullopt;
  // Drops the 6 characters of "issue " and the line end: "issue 12 20240105\n" has 18, and the 11
  // kept are "12 20240105".
  line = line.substr(6, line.size() - 7);
  const std::size_t blank = line.find(' ');
  if (blank == std::string_view::npos) return std::nullopt;
  const std::string_view number = line.substr(0, blank);
  const std::string_view date = line.substr(blank + 1);
  // Nine digits reach 999999999 at most, which fits the int, and IsDigits refuses an empty number,
  // so std::stoi cannot throw.
  if (!IsDigits(number) || number.size() > 9 || date.size() != 8 || !IsDigits(date)) return std::nullopt;
  return TIssueName{std::stoi(std::string(number)), std::string(date)};
}

std::optional<TIssueName> ReadIssueMark(const std::string& path) {
  const std::optional<std::uint64_t> size = RegularFileSize(path);
  if (!size || *size > kLargestMark) return std::nullopt;
  const std::optional<std::string> text = ReadFileBytes(path);
  return text ? ParseIssueMark(*text) : std::nullopt;
}

// On false, WriteFirst keeps its earlier mark_ and still goes on to start the record.
bool WriteIssueMark(const std::string& path, const TIssueName& issue) {
  return ReplaceFileWhole(path, FormatIssueMark(issue));
}

}  // namespace sorvik
