// The durable order of one book: the record names the line before any byte of it is written.
#include "harvest/record/guarded_append.h"

#include <stdexcept>

#include "books/book_master_file.h"
#include "support/files/durable_file.h"

namespace sorvik {

// Whether the master file holds the book already was asked at its entry, by the key its list
// page gives, before its detail page was fetched. What is left is one order, so that a kill or a
// power cut anywhere in it costs at most this one book's fetch, never a line lost or doubled:
//  1. The file is opened and locked (another appender is kept out; an end-of-file mark is cut).
//  2. The record names the book and the file's size now, after every earlier line is synced, and
//     is synced itself. A later run reads at that offset whether the line got there.
//  3. The line and its line end are appended in one write, then the file is closed and synced.
void TGuardedAppend::Append(std::string_view line) {
  TBookMasterFile::AppendLine(masterPath_, line, [&] {
    if (!record_.NameNextBook(line, RegularFileSize(masterPath_).value_or(0)))
      throw std::runtime_error(record_.NotKept());
  });
}

}  // namespace sorvik
