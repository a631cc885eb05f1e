// The end-to-end tests' helpers: the log's stamped lines, files as lines, ini sections, ticks.
#include "e2e_fixture.h"

#include <cctype>

namespace sorvik::e2e {
namespace {

// The line with every digit as "9", so that one text stands for every date and time.
std::string DigitsMasked(std::string line) {
  for (char& c : line)
    if (std::isdigit(static_cast<unsigned char>(c))) c = '9';
  return line;
}

MATCHER_P(MaskedEq, expected, std::string("is a line like \"") + expected + "\"") {
  return DigitsMasked(arg) == expected;
}

}  // namespace

testing::Matcher<std::string> StartLine() { return MaskedEq(std::string("--- START ---\t9999-99-99 99:99:99")); }
testing::Matcher<std::string> EndLine() { return MaskedEq(std::string("--- END ---\t9999-99-99\t99:99:99")); }

std::string Replace(std::string text, const std::map<std::string, std::string>& values) {
  for (const auto& [key, value] : values) {
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
      text.replace(at, key.size(), value);
  }
  return text;
}

// A code page 932 file as lines of UTF-8 (for readable failures); each line must end in CR LF.
std::vector<std::string> Cp932Lines(const std::filesystem::path& file) {
  std::vector<std::string> lines;
  if (!std::filesystem::exists(file)) return lines;
  const std::string bytes = test::ReadBytes(file);
  std::size_t from = 0;
  for (std::size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", from)) {
    lines.push_back(Cp932ToUtf8(std::string_view(bytes).substr(from, at - from)));
    from = at + 2;
  }
  if (from < bytes.size()) lines.push_back("<no CR LF> " + Cp932ToUtf8(bytes.substr(from)));
  return lines;
}

// The entries of one section of an ini file, as written (keys in their letter case).
std::map<std::string, std::string> IniSection(const std::filesystem::path& file, const std::string& section) {
  std::map<std::string, std::string> entries;
  bool inside = false;
  for (const std::string& line : Cp932Lines(file)) {
    if (!line.empty() && line.front() == '[') {
      inside = line == "[" + section + "]";
    } else if (inside && line.find('=') != std::string::npos) {
      entries[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
    }
  }
  return entries;
}

std::map<std::string, std::string> Ticks(const std::vector<int>& ticked) {
  std::map<std::string, std::string> entries{{"count", "40"}};
  for (int i = 0; i < 40; ++i) entries["Checked" + std::to_string(i)] = "False";
  for (int i : ticked) entries["Checked" + std::to_string(i)] = "True";
  return entries;
}

std::vector<int> AllCategories() {
  std::vector<int> all;
  for (int i = 0; i < 40; ++i) all.push_back(i);
  return all;
}

}  // namespace sorvik::e2e
