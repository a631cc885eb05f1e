// The log line of a book written from its list line because its detail page failed.
#pragma once

#include <string>

#include "books/run_ports/run_state.h"

namespace sorvik {

// Writes "<DetailUrl>の詳細ページを失敗、一覧の行から書き込みます", with ": " and `reason` when one
// is known, as a message line. Nothing when the fetch was refused or ended by the user's Stop or
// Skip: the user asked for that, nothing failed.
void LogDetailPageNotFetched(TRunState& state, const std::string& reason);

// Writes "<DetailUrl>の詳細ページを失敗、この実行の終わりに取り直します: <reason>": the book is
// held to be tried once more when the run has come through its categories.
void LogDetailPageLeftDue(TRunState& state, const std::string& reason);

// Writes "<DetailUrl>の詳細ページを読めません、一覧の行から書き込みます: <reason>": the page came
// but could not be loaded; what was read of it before stays in the line.
void LogDetailPageNotRead(TRunState& state, const std::string& reason);

}  // namespace sorvik
