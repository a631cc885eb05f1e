// Dates as day counts since 1899-12-30, the form the book master line's date is kept in.
#pragma once

#include <optional>
#include <string>

namespace sorvik {

struct TDate {
  int Year = 0;
  int Month = 0;
  int Day = 0;
};

// Throws std::invalid_argument("... is not a valid date") when year, month and day form no date.
double EncodeDate(int year, int month, int day);
// The calendar date of a day count (its fraction ignored).
TDate DecodeDate(double dateTime);
// "yyyymmdd".
std::string FormatYyyymmdd(double dateTime);
// "hh:mm:ss", as the log and the window show a time of day.
std::string FormatHhMmSs(int hour, int minute, int second);
// The day count of a "yyyymmdd" text; nothing for any other text or a day the calendar lacks.
std::optional<double> ParseYyyymmdd(const std::string& text);
// Today's local date as a day count.
double Today();

}  // namespace sorvik
