// One reading of the local wall clock.
#pragma once

namespace sorvik {

struct TLocalTime {
  int Year = 0;
  int Month = 0;  // 1 to 12
  int Day = 0;
  int Hour = 0;  // 0 to 23
  int Minute = 0;
  int Second = 0;
};

TLocalTime LocalTimeNow();

}  // namespace sorvik
