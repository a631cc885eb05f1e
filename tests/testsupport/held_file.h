// Whether another holder keeps a file from being written: the lock of the book master file's appender.
#pragma once

#include <filesystem>

namespace sorvik::test {

// True while another open of the file holds it against writers (on Linux its exclusive lock, on
// Windows a sharing mode that lets others only read it); false when it could be written now.
bool HeldAgainstWriters(const std::filesystem::path& file);

}  // namespace sorvik::test
