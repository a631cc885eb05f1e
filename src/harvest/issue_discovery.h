// The current issue's number and release date, read from the heading of the new-release index.
#pragma once

#include <cstdint>
#include <string_view>

#include "books/run_state.h"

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

// The release date of the first heading on the index, less six days (days since 1899-12-30);
// -6 when the page or a heading is missing, or the page is too large to be held (which the log
// says as an error line). The year is today's, rolled over at the turn of the
// year. Throws std::invalid_argument when the heading names an impossible date.
double GetReleaseDate(TRunState& state, double today);
double GetReleaseDate(TRunState& state);

// The issue number of the last heading on the index; 0 when none, or when the page is too large
// to be held (as above).
std::int32_t GetIssueNumber(TRunState& state);

}  // namespace sorvik
