// Day counts since 1899-12-30 on the proleptic Gregorian calendar.
#include "support/time/date_time.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "support/time/local_time.h"

namespace sorvik {
namespace {

using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::year_month_day;

constexpr sys_days kEpoch = sys_days{std::chrono::year{1899} / 12 / 30};

}  // namespace

double EncodeDate(int year, int month, int day) {
  year_month_day ymd{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                     std::chrono::day{static_cast<unsigned>(day)}};
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || !ymd.ok()) {
    char msg[96];
    std::snprintf(msg, sizeof msg, "%04d-%02d-%02d is not a valid date", year, month, day);
    throw std::invalid_argument(msg);
  }
  return static_cast<double>((sys_days{ymd} - kEpoch).count());
}

TDate DecodeDate(double dateTime) {
  year_month_day ymd{kEpoch + days{static_cast<long>(std::floor(dateTime))}};
  return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
          static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

std::string FormatYyyymmdd(double dateTime) {
  TDate d = DecodeDate(dateTime);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", d.Year, d.Month, d.Day);
  return buf;
}

std::string FormatHhMmSs(int hour, int minute, int second) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", hour, minute, second);
  return buf;
}

std::optional<double> ParseYyyymmdd(const std::string& text) {
  if (text.size() != 8 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  const int year = std::stoi(text.substr(0, 4)), month = std::stoi(text.substr(4, 2)), day = std::stoi(text.substr(6));
  try {
    return EncodeDate(year, month, day);
  } catch (const std::invalid_argument&) {
    return std::nullopt;
  }
}

double Today() {
  TLocalTime now = LocalTimeNow();
  return EncodeDate(now.Year, now.Month, now.Day);
}

}  // namespace sorvik
