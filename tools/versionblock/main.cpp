// sorvik-versionblock: appends the program's version block, made from the version table, to a built executable.
#include <cstdio>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/text/cp932.h"
#include "support/version/version_block.h"

namespace {

using sorvik::VersionEntry;

// Reads a text table of key=value lines into version entries and hands them to AppendVersionBlock
// with the executable's path. The translation becomes binary, two 16-bit numbers with the low byte
// first, so 0x1234 is stored as 34 12; the other values become code page 932 text. An unusable
// table throws, which main reports with exit code 1.
std::string LittleEndian16(unsigned value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

// The table's entries in its order, the translation first; blank lines and "#" comments skipped.
std::vector<VersionEntry> ReadTable(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::vector<VersionEntry> strings;
  std::string translation;
  unsigned language = 0, codePage = 0;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) throw std::runtime_error(path + ": no '=' in: " + line);
    // Split at the first "=", so a value may hold more of them; spaces around it are kept.
    const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "Translation") {
      if (std::sscanf(value.c_str(), "%x %x", &language, &codePage) != 2) {
        throw std::runtime_error(path + ": Translation is two hexadecimal numbers: " + value);
      }
      translation = LittleEndian16(language) + LittleEndian16(codePage);
    } else {
      // Held back under the bare key, because the full path needs the translation, which may come
      // later in the table.
      strings.push_back({key, sorvik::Utf8ToCp932(value)});
    }
  }
  // Even "0 0" makes four bytes, so empty means that no Translation line was read.
  if (translation.empty()) throw std::runtime_error(path + ": no Translation");
  char table[9];
  // The same two numbers as text name the string table: 0x12 and 0x345 give "00120345", eight
  // digits and the terminator.
  std::snprintf(table, sizeof table, "%04X%04X", language, codePage);
  std::vector<VersionEntry> entries{{"\\VarFileInfo\\Translation", translation}};
  for (VersionEntry& e : strings)
    entries.push_back({std::string("\\StringFileInfo\\") + table + "\\" + e.path, e.value});
  return entries;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr,
                 "usage: sorvik-versionblock TABLE EXECUTABLE\n"
                 "Appends the version information of TABLE (src/shell/resources/version_info.txt) to\n"
                 "EXECUTABLE, replacing any appended before.\n");
    return 2;
  }
  try {
    // The table is read in full before the call, so an error in it leaves the executable
    // untouched.
    sorvik::AppendVersionBlock(argv[2], ReadTable(argv[1]));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sorvik-versionblock: %s\n", e.what());
    return 1;
  }
  return 0;
}
