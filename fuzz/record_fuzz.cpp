// Fuzzes the resume record's reader and its check against the book master file: no input ever
// makes a run cut a byte before the pending offset, or a byte the pending line does not account for;
// and the master file check's key of each line, which is only ever that line's own tail.
//
// Input: the first byte chooses the form of the rest.
//  - even: a record's text (a snapshot and its entries), "\0\0", then the book master file's
//    bytes. Random records rarely pass the check line, so the starting corpus holds valid ones
//    for the fuzzer to mutate around.
//  - odd: a pending book built directly (its offset from the next 4 bytes, its line up to the
//    next "\0"), then the master file's bytes, to reach every place of the check.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "books/categories.h"
#include "fuzz_check.h"
#include "harvest/record/master_books.h"
#include "harvest/record/run_record.h"

namespace {

using namespace sorvik;

const std::string kLineEnd = "\r\n";

// What a run would do with the book master file `master` for `pending`, checked against the rules.
void CheckPending(const TPendingBook& pending, std::string_view master) {
  const TPendingWindow at = PendingWindow(pending);
  const std::string_view window = at.start < master.size() ? master.substr(at.start, at.length) : std::string_view();
  const TPendingLine found = FindPendingLine(pending, window, master.size());
  if (found == TPendingLine::Refused || found == TPendingLine::Missing) return;

  // From here on the record names a place an append of ours began: a line start of the file.
  SORVIK_CHECK(pending.Offset <= master.size());
  const std::size_t offset = static_cast<std::size_t>(pending.Offset);
  const bool afterLineEnd = offset == 0 || master.substr(0, offset).ends_with(kLineEnd);
  const std::string written = (afterLineEnd ? std::string() : kLineEnd) + pending.Line + kLineEnd;
  const std::string_view tail = master.substr(offset);
  if (found == TPendingLine::Written) {
    SORVIK_CHECK(tail.starts_with(written));
    return;
  }
  // HalfWritten: the run cuts the file back to the offset, so the bytes it removes are the tail.
  SORVIK_CHECK(!tail.empty());
  SORVIK_CHECK(tail.size() < written.size());
  SORVIK_CHECK(std::string_view(written).starts_with(tail));
  SORVIK_CHECK(pending.Line.find_first_of("\r\n") == std::string::npos);
  // A CR LF alone after a line without one may be the host's: never cut.
  SORVIK_CHECK(afterLineEnd || tail != kLineEnd);
}

// The master file check's key of every line of `master`: only ever the tail of the line itself, and
// a category of the table; never a crash, whatever the line holds.
void CheckKeys(std::string_view master) {
  std::size_t from = 0;
  while (from <= master.size()) {
    std::size_t end = master.find_first_of("\r\n", from);
    if (end == std::string_view::npos) end = master.size();
    const std::string_view line = master.substr(from, end - from);
    if (const std::optional<TMasterKey> key = KeyOfMasterLine(line, "20261213")) {
      SORVIK_CHECK(line.ends_with("\",\"" + key->DetailUrl + "\""));
      SORVIK_CHECK(line.find("," + key->Category + ",") != std::string_view::npos);
      bool known = false;
      for (const JText& name : CategoryNames) known = known || name.str() == key->Category;
      SORVIK_CHECK(known);
    }
    from = end + 1;
  }
}

void RecordForm(std::string_view input) {
  const std::size_t split = input.find(std::string_view("\0\0", 2));
  const std::string_view text = input.substr(0, split);
  const std::string_view master = split == std::string_view::npos ? std::string_view() : input.substr(split + 2);
  CheckKeys(master);
  const std::optional<TRunRecord> record = ParseRunRecord(text);
  if (!record) return;
  // What the reader took, written again, reads back the same.
  const std::optional<TRunRecord> again = ParseRunRecord(FormatRunRecord(*record));
  SORVIK_CHECK(again.has_value());
  SORVIK_CHECK(FormatRunRecord(*again) == FormatRunRecord(*record));
  if (record->Pending) {
    SORVIK_CHECK(record->Pending->Line.find_first_of("\r\n") == std::string::npos);
    CheckPending(*record->Pending, master);
  }
}

void PendingForm(std::string_view input) {
  if (input.size() < 4) return;
  const auto* b = reinterpret_cast<const unsigned char*>(input.data());
  const std::uint32_t raw = b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24;
  input.remove_prefix(4);
  const std::size_t end = input.find('\0');
  TPendingBook pending;
  pending.Line = std::string(input.substr(0, end));
  // The reader refuses such a line before any check is made.
  if (pending.Line.find_first_of("\r\n") != std::string::npos) return;
  const std::string_view master = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
  pending.Offset = raw % (master.size() + 8);
  CheckPending(pending, master);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] % 2 == 0) {
    RecordForm(input);
  } else {
    PendingForm(input);
  }
  return 0;
}
