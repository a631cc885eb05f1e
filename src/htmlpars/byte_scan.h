// Finding the next of two separator bytes eight bytes at a time, for the tokenizer's hot scans.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace sorvik {

// The first byte in [p, end) that equals `a` or `b`, or end. A word of eight bytes is tested at
// once: a byte of (w ^ pattern) is zero where w matches, and the classic zero-byte test
// (x - 0x01..) & ~x & 0x80.. flags the lowest zero byte exactly (it may also flag bytes above
// it, which the lowest-bit pick never reaches). Loads go through memcpy, so any alignment is fine.
inline const char* FindEither(const char* p, const char* end, char a, char b) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHighs = 0x8080808080808080ull;
  const std::uint64_t pa = kOnes * static_cast<unsigned char>(a);
  const std::uint64_t pb = kOnes * static_cast<unsigned char>(b);
  while (end - p >= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    const std::uint64_t xa = w ^ pa;
    const std::uint64_t xb = w ^ pb;
    const std::uint64_t hits = ((xa - kOnes) & ~xa & kHighs) | ((xb - kOnes) & ~xb & kHighs);
    if (hits) {
      if constexpr (std::endian::native == std::endian::little) return p + (__builtin_ctzll(hits) >> 3);
      break;  // big-endian: let the byte loop below find it
    }
    p += 8;
  }
  while (p < end && *p != a && *p != b) ++p;
  return p;
}

}  // namespace sorvik
