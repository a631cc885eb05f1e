// The log lines of a failed detail page.
#include "books/detail_page_failure.h"

#include "support/fixed_text.h"

namespace sorvik {
namespace {

const JText kNotFetched{"の詳細ページを失敗、一覧の行から書き込みます"};
const JText kNotRead{"の詳細ページを読めません、一覧の行から書き込みます"};

void Log(TRunState& state, const std::string& text, const std::string& reason) {
  std::string line = state.Book.DetailUrl + text;
  if (!reason.empty()) line.append(": ").append(reason);
  state.Form.Report.WriteLog(line, false);
}

}  // namespace

void LogDetailPageNotFetched(TRunState& state, const std::string& reason) {
  if (state.Form.Control.StopRequested() || state.Form.Control.SkipRequested()) return;
  Log(state, kNotFetched, reason);
}

void LogDetailPageNotRead(TRunState& state, const std::string& reason) { Log(state, kNotRead, reason); }

}  // namespace sorvik
