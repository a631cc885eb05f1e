// Issue discovery: the heading of the one copy of the index page a run fetches.
#include "harvest/issue_discovery.h"

#include <stdexcept>
#include <string>

#include "harvest/site_address.h"
#include "htmlpars/html_parser.h"
#include "support/text/fixed_text.h"
#include "support/text/jtrim.h"
#include "support/text/log_texts.h"
#include "support/text/marker_search.h"
#include "support/text/number_text.h"
#include "support/time/date_time.h"

namespace sorvik {
namespace {

// All three marks must occur in one text run for it to count as a heading. The day mark includes
// 発行, so a plain date such as "5月10日" does not qualify.
const JText kIssueMark{"号"};
const JText kMonthMark{"月"};
const JText kDayMark{"日発行"};

// The heading's day in `year`; a day the calendar lacks ends the run, and the log then names it.
double ReleaseDay(const TRunState& state, int year, const TReleaseHeading& h) {
  try {
    return EncodeDate(year, h.Month, h.Day);
  } catch (const std::invalid_argument&) {
    std::string text = IndexPageUrl(SiteRoot(state.Form.Host)) + kLogImpossibleDate.str();
    // Both "%m" and "%d" must stay in kLogImpossibleDate: with one missing, replace() gets npos
    // and throws std::out_of_range instead of the error meant for the log.
    text.replace(text.find("%m"), 2, std::to_string(h.Month));
    text.replace(text.find("%d"), 2, std::to_string(h.Day));
    throw std::invalid_argument(text);
  }
}

// The piece between two marker positions; empty when the end marker stands before the start.
std::int32_t ReadPiece(std::string_view text, std::size_t begin, std::size_t end) {
  // The positions are unsigned, so with the marks out of order end - begin would wrap round to a
  // huge length.
  if (end < begin) return 0;
  return ReadInt(TrimControls(text.substr(begin, end - begin)), 0);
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
  // Only the presence of the marks is checked; a number that cannot be read stays 0 in a heading
  // that still counts as found.
  h.found = true;
  h.Issue = ReadPiece(text, 0, issue);
  h.Month = ReadPiece(text, issue + issueMark.size(), month);
  h.Day = ReadPiece(text, month + monthMark.size(), day);
  return h;
}

TIssueHeading ReadIssueHeading(const TRunState& state, const std::string& indexPath, double today) {
  THTMLParser parser;
  parser.ParseFile(indexPath);
  const TDate now = DecodeDate(today);
  TIssueHeading heading;
  for (const THTMLNode& node : parser.Items) {
    const auto text = AsText(node);
    if (!text) continue;
    const TReleaseHeading h = ReadReleaseHeading(text->Text);
    if (!h.found) continue;
    // The first heading gives the date, the last the number.
    if (!heading.Found) {
      int year = now.Year;
      if (h.Month == 1 && now.Month == 12) ++year;
      if (h.Month == 12 && now.Month == 1) --year;
      heading.ReleaseDate = ReleaseDay(state, year, h) - 6;
      heading.Found = true;
    }
    heading.IssueNumber = h.Issue;
  }
  return heading;
}

TIssueHeading ReadIssueHeading(const TRunState& state, const std::string& indexPath) {
  return ReadIssueHeading(state, indexPath, Today());
}

}  // namespace sorvik
