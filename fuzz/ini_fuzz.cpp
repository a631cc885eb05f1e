// Fuzzes the ini layer on the host's files, which are outside input: a write keeps every byte it
// did not mean to change, and the value written is the one read back.
//
// Input: section, key, value and the ini text, separated by "\0". Section and key keep only the
// bytes a name of ours can hold; the value loses CR and LF, which no value of ours holds.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "support/settings/ini_text.h"

namespace {

std::string NameBytes(std::string_view s) {
  std::string out;
  for (char c : s) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') out += c;
  }
  return out;
}

std::string ValueBytes(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c != '\r' && c != '\n') out += c;
  }
  return out;
}

std::vector<std::string_view> Fields(std::string_view input, std::size_t n) {
  std::vector<std::string_view> fields;
  while (fields.size() + 1 < n) {
    const std::size_t end = input.find('\0');
    if (end == std::string_view::npos) break;
    fields.push_back(input.substr(0, end));
    input.remove_prefix(end + 1);
  }
  fields.push_back(input);
  return fields;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace sorvik;
  const std::vector<std::string_view> f = Fields(std::string_view(reinterpret_cast<const char*>(data), size), 4);
  if (f.size() < 4) return 0;
  const std::string section = NameBytes(f[0]);
  const std::string key = NameBytes(f[1]);
  const std::string value = ValueBytes(f[2]);
  const std::string_view text = f[3];
  if (section.empty() || key.empty()) return 0;

  const std::string written = SetProfileValue(text, section, key, value);

  // One place of the text changed: everything before it and everything after it stays byte for
  // byte, and what was taken out lies within one line (the entry's old value), or is nothing.
  std::size_t prefix = 0;
  while (prefix < text.size() && prefix < written.size() && text[prefix] == written[prefix]) ++prefix;
  std::size_t suffix = 0;
  while (suffix < text.size() - prefix && suffix < written.size() - prefix &&
         text[text.size() - 1 - suffix] == written[written.size() - 1 - suffix]) {
    ++suffix;
  }
  const std::string_view removed = text.substr(prefix, text.size() - prefix - suffix);
  SORVIK_CHECK(removed.find('\n') == std::string_view::npos);

  // A value without blanks or control bytes at its ends or a pair of enclosing quotes reads back
  // as written.
  const auto edge = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  const bool plain =
      value.empty() || (!edge(value.front()) && !edge(value.back()) && value.front() != '"' && value.front() != '\'');
  // (Blanks at a value's ends are not kept by a read: the program writes no such value.) Writing
  // the same again then changes nothing more.
  if (plain) {
    const std::optional<std::string> back = FindProfileValue(written, section, key);
    SORVIK_CHECK(back.has_value() && *back == value);
    SORVIK_CHECK(SetProfileValue(written, section, key, value) == written);
  }
  return 0;
}
