// TGuardedAppend: the one way a book's line reaches the book master file while a record is kept.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "books/run_ports/book_line_sink.h"

namespace sorvik {

// What the append asks of the record's keeper.
class TAppendRecord {
 public:
  virtual ~TAppendRecord() = default;
  // The book whose line goes next, and the size of the book master file where it goes, named in
  // the record on the disk (with every line before it synced first). False when that cannot be
  // written: the line must then not be appended.
  virtual bool NameNextBook(std::string_view line, std::uint64_t offset) = 0;
  // Why NameNextBook failed, for the exception that ends the run (code page 932).
  virtual std::string NotKept() const = 0;
};

class TGuardedAppend : public TBookLineSink {
 public:
  TGuardedAppend(TAppendRecord& record, std::string masterPath) : record_(record), masterPath_(std::move(masterPath)) {}
  void Append(std::string_view line) override;

 private:
  TAppendRecord& record_;
  std::string masterPath_;
};

}  // namespace sorvik
