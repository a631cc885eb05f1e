// sorvik-versionblock: appends the program's version block to a built executable.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "support/fixed_text.h"
#include "support/version_block.h"

namespace {

using sorvik::JText;
using sorvik::VersionEntry;

// The one translation: Japanese, code page 932. Its string table is named after the two numbers.
constexpr unsigned kLanguage = 0x0411;
constexpr unsigned kCodePage = 0x03A4;

const JText kFileDescription{"Quirvoプラグイン"};

std::string LittleEndian16(unsigned value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

std::vector<VersionEntry> ProgramVersion() {
  char table[9];
  std::snprintf(table, sizeof table, "%04X%04X", kLanguage, kCodePage);
  const std::string prefix = std::string("\\StringFileInfo\\") + table + "\\";
  // No copyright entry: the program's version information has none.
  return {
      {"\\VarFileInfo\\Translation", LittleEndian16(kLanguage) + LittleEndian16(kCodePage)},
      {prefix + "CompanyName", "Tavrel"},
      {prefix + "FileDescription", kFileDescription.str()},
      {prefix + "FileVersion", "1.0.0.0"},
      {prefix + "InternalName", "Sorvik"},
      {prefix + "LegalTrademarks", ""},
      {prefix + "OriginalFilename", "Sorvik.EXE"},
      {prefix + "ProductName", "Sorvik"},
      {prefix + "ProductVersion", "1.0.0.0"},
      {prefix + "Comments", ""},
  };
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr,
                 "usage: sorvik-versionblock EXECUTABLE\n"
                 "Appends the program's version information to EXECUTABLE, replacing any appended before.\n");
    return 2;
  }
  try {
    sorvik::AppendVersionBlock(argv[1], ProgramVersion());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sorvik-versionblock: %s\n", e.what());
    return 1;
  }
  return 0;
}
