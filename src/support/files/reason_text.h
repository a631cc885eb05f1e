// Which of the system's texts for a failure becomes its reason, and in what shape.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace sorvik {

// The first of `candidates` (code page 932 texts, best first; nothing for one the system lacks or
// that the code page cannot hold without loss) that says anything, else `fallback`. The reason
// ends a log line, so its line breaks (messages of several lines, the "\r\n" Windows ends them
// with) become single blanks and the blanks at its ends go.
std::string ChooseReason(std::initializer_list<std::optional<std::string>> candidates, std::string_view fallback);

}  // namespace sorvik
