// Whether a writer holds a file the way the book master file's appender does: one form per platform.
#pragma once

#include <string>

namespace sorvik::test {

// True while another open of the file keeps writers out: on Linux its exclusive lock, on Windows
// its sharing mode (reads only). False for a file nobody holds, and for a missing one.
bool HeldByAWriter(const std::string& path);

}  // namespace sorvik::test
