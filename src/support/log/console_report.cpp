// Lines for a person on standard error.
#include "support/log/console_report.h"

#include <cstdio>
#include <string>

#include "support/text/cp932.h"

namespace sorvik {

void ReportToConsole(std::string_view text) {
  const std::string line = "sorvik: " + Cp932ToUtf8(text) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace sorvik
