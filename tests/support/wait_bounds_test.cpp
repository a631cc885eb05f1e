// The end moment of a timed wait: never early, and never past the clock's range.
#include "support/loop/wait_bounds.h"

#include <gmock/gmock.h>

#include <chrono>
#include <cmath>

namespace sorvik {
namespace {

// A clock that stands still at a moment the test sets, in whole milliseconds, so rounding shows.
struct TStillClock {
  using duration = std::chrono::milliseconds;
  using rep = duration::rep;
  using period = duration::period;
  using time_point = std::chrono::time_point<TStillClock>;
  static constexpr bool is_steady = true;
  static time_point now() { return time_point(duration(1000)); }
};

struct WaitRow {
  const char* name;
  double seconds;
  std::chrono::milliseconds after;
  friend void PrintTo(const WaitRow& r, std::ostream* os) { *os << r.name; }
};

class WaitEnds : public testing::TestWithParam<WaitRow> {};

TEST_P(WaitEnds, LieThisFarAfterNow) {
  EXPECT_EQ(WaitEnd<TStillClock>(GetParam().seconds) - TStillClock::now(), GetParam().after);
}

constexpr std::chrono::milliseconds kCentury{static_cast<long long>(kLongestWait) * 1000};

INSTANTIATE_TEST_SUITE_P(Rows, WaitEnds,
                         testing::Values(WaitRow{"WholeSecond", 1.0, std::chrono::milliseconds(1000)},
                                         WaitRow{"PartOfATickRoundsUp", 0.0001, std::chrono::milliseconds(1)},
                                         WaitRow{"JustPastATickRoundsUp", 0.0015, std::chrono::milliseconds(2)},
                                         WaitRow{"ACenturyIsKept", kLongestWait, kCentury},
                                         WaitRow{"LongerIsACentury", 1e300, kCentury},
                                         WaitRow{"InfinityIsACentury", INFINITY, kCentury}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sorvik
