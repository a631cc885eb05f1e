// The list page scanner: hands every book entry of a category's list page to the writer.
#pragma once

#include <functional>
#include <string>

#include "books/run_ports/run_state.h"

namespace sorvik {

// What receives each entry: its list line (the data fields after its last line break) as the
// argument; its DetailUrl, Title and SecondLine in State.Book.
using TBookWriter = std::function<void(const std::string& ListLine, const std::string& CategoryName, TRunState& State)>;

// Scans the temporary list page (ListPagePath) and calls WriteBookRecord for each entry that
// State.Progress, when there is one, says is due; then deletes the temporary detail page. A
// missing list page does nothing at all. Ends early, after handing on the entry collected so far,
// once a stop or skip has been requested. Exceptions of loading or writing pass on after the
// clean-up; EPageOutOfMemory, before anything was written, says the page itself failed.
void ScanListPage(const std::string& CategoryName, TRunState& State);

// The scan itself, of the page saved at `path`, with `writer` in place of WriteBookRecord; no
// file is checked for or deleted. Throws when the page cannot be loaded.
void ScanListFile(const std::string& path, const std::string& CategoryName, TRunState& State,
                  const TBookWriter& writer);

}  // namespace sorvik
