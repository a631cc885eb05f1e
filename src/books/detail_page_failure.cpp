// The log lines of a failed detail page.
#include "books/detail_page_failure.h"

#include "support/text/log_texts.h"

namespace sorvik {
namespace {

void Log(TRunState& state, const std::string& text, const std::string& reason) {
  std::string line = state.Book.DetailUrl + text;
  if (!reason.empty()) line.append(": ").append(reason);
  state.Form.Report.WriteLog(line, false);
}

}  // namespace

void LogDetailPageNotFetched(TRunState& state, const std::string& reason) {
  if (state.Form.Control.StopRequested() || state.Form.Control.SkipRequested()) return;
  Log(state, kLogDetailNotFetched, reason);
}

void LogDetailPageNotRead(TRunState& state, const std::string& reason) { Log(state, kLogDetailNotRead, reason); }

}  // namespace sorvik
