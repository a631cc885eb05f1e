// A slow, literal transcription of the tokenizer's rules, to check the fast one against.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sorvik::reference {

struct Param {
  std::string Raw, Key, Value;
  bool operator==(const Param&) const = default;
};

struct Node {
  bool IsTag = false;
  std::string Name, Raw, Text;  // Name for a tag, Text for a text run
  std::vector<Param> Params;
  bool operator==(const Node&) const = default;
};

// Splits at CR LF, lone CR and lone LF after cutting the text at its first zero byte.
std::vector<std::string> SplitLines(std::string_view text);

// A reduced text run's references replaced one at a time, rescanning the text as it changes.
std::string DecodeReferences(std::string text);

// The node list of the lines, rule by rule, one byte at a time.
std::vector<Node> Tokenise(const std::vector<std::string>& lines);

}  // namespace sorvik::reference
