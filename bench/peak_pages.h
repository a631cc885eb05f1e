// The pages whose peak memory and time both fetcher benches measure, each fetched in a process of its own.
#pragma once

#include <cstdint>

namespace sorvik::bench {

// A page of each kind the fetcher must survive, beside a normal one: peak memory stays that of
// the normal page, and a page past the bound fails as soon as the bound is passed.
struct TPeakPage {
  const char* name;
  const char* query;      // of the fixture server's generated page
  std::int64_t maxBytes;  // 0: the fetcher's own bound
  std::int64_t stored;    // what DownloadFile must return
};

inline constexpr std::int64_t kNormalPageBytes = 100 * 1024;
inline constexpr std::int64_t kGiB = 1024 * 1024 * 1024;

inline constexpr TPeakPage kPeakPages[] = {
    {"NormalPage100KB", "size=102400", 0, kNormalPageBytes},
    {"Page1GiB", "size=1073741824", 0, 0},
    {"EndlessPage", "endless=1", 0, 0},
    {"EndlessChunkedPage", "endless=1&chunked=1", 0, 0},
    // The transport alone, without the bound: a whole 1 GiB page through the same buffers.
    {"Page1GiBUnbounded", "size=1073741824", 2 * kGiB, kGiB},
};

}  // namespace sorvik::bench
