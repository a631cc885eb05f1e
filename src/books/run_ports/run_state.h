// The state of one harvest run, shared by the run driver and the book code.
#pragma once

#include <cstdint>

#include "books/book_data.h"
#include "books/run_ports/book_line_sink.h"
#include "books/run_ports/book_progress.h"
#include "books/run_ports/run_form.h"

namespace sorvik {

struct TRunState {
  explicit TRunState(TRunForm form) : Form(form) {}

  TRunForm Form;
  // From the index page's heading; 0 when none was found.
  std::int32_t IssueNumber = 0;
  // The release date less six days, as days since 1899-12-30; written into every book line.
  double ReleaseDate = 0;
  TBookData Book;
  // How far earlier runs of this issue came; none when the run keeps no record of it.
  TBookProgress* Progress = nullptr;
  // Where the book lines go, guarded by the record; the book master file itself when none.
  TBookLineSink* Lines = nullptr;
};

}  // namespace sorvik
