// The book master writer: one list page entry becomes one line of the host's book master file.
#pragma once

#include <string>
#include <string_view>

#include "books/book_master_file.h"
#include "books/run_ports/book_line_sink.h"
#include "books/run_ports/run_state.h"

namespace sorvik {

// The host's book master file as the place for the lines: opened (and locked) for each line,
// closed (and synced) after it.
class TBookMasterSink : public TBookLineSink {
 public:
  explicit TBookMasterSink(std::string path) : path_(std::move(path)) {}
  void Append(std::string_view line) override;

 private:
  std::string path_;
};

// For a non-empty ListLine: clears the detail fields of State.Book (DetailUrl, Title and
// SecondLine keep the scanner's values), fetches DetailUrl into the temporary detail page, waits
// one second, reads the page, lays the list line over the record, appends the 16-column line to
// State.Lines (the book master file, BookMasterPath, when none) and adds Title to the memo. A
// fetch whose failure may pass (TPageFailure::MayPass) is made once more after RetryPauseSeconds;
// one still failing then is handed to State.Progress->LeaveDue, and when held there, logged and
// not written. Every other failure of the detail page is swallowed and the book written from its
// list line. While State.Progress->RetryingDue() the page is fetched once. The book master
// file's failures and a second refusal of the memo throw. With State.Progress on record, a
// download that Stop, Skip or closing cut off, or a stop during the pause before the second try,
// writes nothing and does not wait: the book is left to the next run.
void WriteBookRecord(const std::string& ListLine, const std::string& CategoryName, TRunState& State);

// The same steps with the detail page fetched into `detailPath` and the line given to `sink`.
void WriteBookRecord(const std::string& ListLine, const std::string& CategoryName, TRunState& State,
                     TBookLineSink& sink, const std::string& detailPath);

// The host's book master file: "QuirvoMas.csv" in the folder above the executable's, as
// ExecutableDir() joined with "../QuirvoMas.csv", not resolved further.
std::string BookMasterPath(const TRunHost& host);

}  // namespace sorvik
