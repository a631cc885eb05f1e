// Fixture pages and golden files of the book tests, kept in UTF-8 and read as code page 932.
#pragma once

#include <string>

#include "test_env.h"

namespace sorvik::test {

// The fixture's text as written in the tree (UTF-8).
inline std::string FixtureUtf8(const std::string& name) {
  return ReadBytes(SourceDir() / "tests/books/fixtures" / name);
}

// The fixture as the site or the program would hold it: code page 932 bytes.
inline std::string Fixture(const std::string& name) { return Sj(FixtureUtf8(name)); }

}  // namespace sorvik::test
