// The current issue's number and release date, read from the heading of the new-release index.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "books/run_ports/run_state.h"

namespace sorvik {

// The pieces of a heading run such as "1234号 5月10日発行"; nullopt-like `found` false when the
// run lacks one of the three markers.
struct TReleaseHeading {
  bool found = false;
  std::int32_t Issue = 0;
  std::int32_t Month = 0;
  std::int32_t Day = 0;
};
TReleaseHeading ReadReleaseHeading(std::string_view text);

// What the index page says of the current issue. Both facts come from one copy of the page, so
// a run never mixes the date of one issue with the number of another.
struct TIssueHeading {
  bool Found = false;  // the page holds at least one release heading
  // The issue number of the last heading; 0 when none, or when it is no number.
  std::int32_t IssueNumber = 0;
  // The release date of the first heading, less six days (days since 1899-12-30); -6 when none.
  // The year is today's, rolled over at the turn of the year.
  double ReleaseDate = -6;
  // An issue a run can be named by: a heading whose number is above 0 (a list page's folder).
  bool Known() const { return Found && IssueNumber > 0; }
};

// Reads the index page saved at `indexPath` (the run's one fetch of it). Throws
// std::invalid_argument, naming the index address and the day, when the first heading names a
// day the calendar lacks; whatever the loader throws when the file cannot be read.
TIssueHeading ReadIssueHeading(const TRunState& state, const std::string& indexPath, double today);
TIssueHeading ReadIssueHeading(const TRunState& state, const std::string& indexPath);

}  // namespace sorvik
