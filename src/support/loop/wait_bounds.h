// The bounds every timed wait keeps, and its end moment, the same on every platform.
#pragma once

#include <algorithm>
#include <chrono>

namespace sorvik {

// Beyond this the end moment would no longer fit the clock's range; nobody waits a century.
inline constexpr double kLongestWait = 100.0 * 365 * 24 * 60 * 60;

// A wake-up is re-armed each round, so one arming never needs more than an int of milliseconds
// (nor comes near the value of Windows' INFINITE).
inline constexpr std::chrono::milliseconds kLongestArming{std::chrono::hours(1)};

// The moment `seconds` (positive) after now on Clock, rounded up to the clock's tick and taken no
// further than kLongestWait, so a wait never ends early.
template <class Clock>
typename Clock::time_point WaitEnd(double seconds) {
  return Clock::now() +
         std::chrono::ceil<typename Clock::duration>(std::chrono::duration<double>(std::min(seconds, kLongestWait)));
}

}  // namespace sorvik
