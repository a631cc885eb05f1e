// A table of tricky ini files, each with one lookup and the value the Windows profile functions give.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace sorvik::test {

struct IniCase {
  const char* name;
  std::string file;  // the file's bytes
  std::string section;
  std::string key;
  std::optional<std::string> expected;  // nothing: no such entry
  // The system's profile functions decode the file in the system's code page; on a Windows set
  // to another language than Japanese, a double-byte name then compares as two other letters.
  bool needsJapaneseCodePage = false;
  friend void PrintTo(const IniCase& c, std::ostream* os) { *os << c.name; }
};

const std::vector<IniCase>& IniCases();

}  // namespace sorvik::test
