// Issue discovery: two fetches of the index page, each read for its heading.
#include "harvest/issue_discovery.h"

#include <cstdio>
#include <stdexcept>
#include <string>

#include "books/page_files.h"
#include "harvest/site_address.h"
#include "htmlpars/html_parser.h"
#include "support/date_time.h"
#include "support/file_names.h"
#include "support/fixed_text.h"
#include "support/jtrim.h"
#include "support/log_texts.h"
#include "support/marker_search.h"
#include "support/number_text.h"
#include "support/temp_dir.h"

namespace sorvik {
namespace {

const JText kIssueMark{"号"};
const JText kMonthMark{"月"};
const JText kDayMark{"日発行"};

// Deletes the page file however the reader ends.
class TempFileGuard {
 public:
  explicit TempFileGuard(std::string path) : path_(std::move(path)) { DeleteFileQuietly(path_); }
  ~TempFileGuard() { DeleteFileQuietly(path_); }
  TempFileGuard(const TempFileGuard&) = delete;
  TempFileGuard& operator=(const TempFileGuard&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The heading's day in `year`; a day the calendar lacks ends the run, and the log then names it.
double ReleaseDay(const TRunState& state, int year, const TReleaseHeading& h) {
  try {
    return EncodeDate(year, h.Month, h.Day);
  } catch (const std::invalid_argument&) {
    std::string text = IndexPageUrl(SiteRoot(state.Form.Host)) + kLogImpossibleDate.str();
    text.replace(text.find("%m"), 2, std::to_string(h.Month));
    text.replace(text.find("%d"), 2, std::to_string(h.Day));
    throw std::invalid_argument(text);
  }
}

// The piece between two marker positions; empty when the end marker stands before the start.
std::int32_t ReadPiece(std::string_view text, std::size_t begin, std::size_t end) {
  if (end < begin) return 0;
  return ReadInt(TrimControls(text.substr(begin, end - begin)), 0);
}

// False when the index did not come or is too large to be held: the run then knows no issue.
bool FetchIndex(TRunState& state, const TempFileGuard& file, THTMLParser& parser) {
  const std::string url = IndexPageUrl(SiteRoot(state.Form.Host));
  if (state.Form.Pages.DownloadFile(url, file.path()) < 1) return false;
  try {
    parser.ParseFile(file.path());
  } catch (const EPageOutOfMemory& e) {
    state.Form.Report.WriteLog(url + kLogIndexNotRead.str() + e.what(), true);
    return false;
  }
  return true;
}

}  // namespace

TReleaseHeading ReadReleaseHeading(std::string_view text) {
  const std::string& issueMark = kIssueMark.str();
  const std::string& monthMark = kMonthMark.str();
  std::size_t issue = FindMarker(text, issueMark);
  std::size_t month = FindMarker(text, monthMark);
  std::size_t day = FindMarker(text, kDayMark.str());
  TReleaseHeading h;
  if (issue == std::string_view::npos || month == std::string_view::npos || day == std::string_view::npos) return h;
  h.found = true;
  h.Issue = ReadPiece(text, 0, issue);
  h.Month = ReadPiece(text, issue + issueMark.size(), month);
  h.Day = ReadPiece(text, month + monthMark.size(), day);
  return h;
}

double GetReleaseDate(TRunState& state, double today) {
  THTMLParser parser;
  TempFileGuard file(GetTempDir() + kReleaseIndexFile);
  double date = 0;
  if (FetchIndex(state, file, parser)) {
    const TDate now = DecodeDate(today);
    for (std::size_t i = 0; i < parser.Items.size() && date == 0 && !state.Form.Control.StopRequested(); ++i) {
      const auto text = AsText(parser.Items[i]);
      if (!text) continue;
      TReleaseHeading h = ReadReleaseHeading(text->Text);
      if (!h.found) continue;
      int year = now.Year;
      if (h.Month == 1 && now.Month == 12) ++year;
      if (h.Month == 12 && now.Month == 1) --year;
      date = ReleaseDay(state, year, h);
    }
  }
  return date - 6;
}

double GetReleaseDate(TRunState& state) { return GetReleaseDate(state, Today()); }

std::int32_t GetIssueNumber(TRunState& state) {
  THTMLParser parser;
  TempFileGuard file(GetTempDir() + kIssueIndexFile);
  std::int32_t issue = 0;
  if (!FetchIndex(state, file, parser)) return 0;
  for (const THTMLNode& node : parser.Items) {
    const auto text = AsText(node);
    if (!text) continue;
    TReleaseHeading h = ReadReleaseHeading(text->Text);
    if (h.found) issue = h.Issue;
  }
  return issue;
}

}  // namespace sorvik
