// Filling the numbered places of a fixed text.
#include "support/text/fill_text.h"

namespace sorvik {

std::string FillText(const std::string& pattern, std::initializer_list<std::string> values) {
  std::string text = pattern;
  int n = 1;
  for (const std::string& value : values) {
    const std::string mark = "%" + std::to_string(n++);
    if (std::size_t at = text.find(mark); at != std::string::npos) text.replace(at, mark.size(), value);
  }
  return text;
}

}  // namespace sorvik
