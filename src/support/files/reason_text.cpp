// The choice among the system's texts for a failure, and the one-line shape of the one chosen.
#include "support/files/reason_text.h"

namespace sorvik {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Every byte that matters here is below 0x40, so no trail byte of a double-byte character is
// ever taken for one.
std::string OneLine(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool pendingBlank = false;
  for (char c : text) {
    if (IsBlank(c)) {
      pendingBlank = !out.empty();
      continue;
    }
    if (pendingBlank) out.push_back(' ');
    pendingBlank = false;
    out.push_back(c);
  }
  return out;
}

}  // namespace

std::string ChooseReason(std::initializer_list<std::optional<std::string>> candidates, std::string_view fallback) {
  for (const std::optional<std::string>& candidate : candidates) {
    if (!candidate) continue;
    std::string text = OneLine(*candidate);
    if (!text.empty()) return text;
  }
  return OneLine(fallback);
}

}  // namespace sorvik
