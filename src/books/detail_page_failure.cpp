// The log lines of a failed detail page.
#include "books/detail_page_failure.h"

#include "support/text/log_texts.h"

namespace sorvik {
namespace {

// After the book's detail address and before the reason: the run's end asks for the page again.
const JText kLogDetailLeftDue{"の詳細ページを失敗、この実行の終わりに取り直します"};

void Log(TRunState& state, const std::string& text, const std::string& reason) {
  std::string line = state.Book.DetailUrl + text;
  // An empty reason drops the colon too.
  if (!reason.empty()) line.append(": ").append(reason);
  state.Form.Report.WriteLog(line, false);
}

}  // namespace

void LogDetailPageNotFetched(TRunState& state, const std::string& reason) {
  // Checked after WriteBookRecord's one-second wait, so a request made during that wait also keeps
  // the line out.
  if (state.Form.Control.StopRequested() || state.Form.Control.SkipRequested()) return;
  Log(state, kLogDetailNotFetched, reason);
}

void LogDetailPageLeftDue(TRunState& state, const std::string& reason) { Log(state, kLogDetailLeftDue, reason); }

// Logs even while a stop or skip is pending, because the page had already arrived.
void LogDetailPageNotRead(TRunState& state, const std::string& reason) { Log(state, kLogDetailNotRead, reason); }

}  // namespace sorvik
