// How long Sorvik waits for a program that holds one of its files only for a moment.
#pragma once

#include <chrono>

namespace sorvik {

// The waits before each new try while another program holds a file (Windows: opened without the
// sharing Sorvik needs): about a second in all, as long as a program that only reads it briefly
// (a virus scanner, an indexer, an editor loading it) keeps it.
inline constexpr std::chrono::milliseconds kHeldRetryDelays[] = {
    std::chrono::milliseconds(50), std::chrono::milliseconds(100), std::chrono::milliseconds(200),
    std::chrono::milliseconds(300), std::chrono::milliseconds(350)};

}  // namespace sorvik
