// The books of one issue that the book master file already holds, found by the key the list page gives.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace sorvik {

// What tells one book of an issue from another before its detail page is fetched: the category
// it is listed under (the tenth column) and its detail address (the last column). Both come from
// the list page alone; every other column but the date may change when the detail page is read
// at last, so a book first written from its list line keeps its key.
struct TMasterKey {
  std::string Category;
  std::string DetailUrl;
  auto operator<=>(const TMasterKey&) const = default;
};

// The key a list entry's book is written under: the writer puts a blank where a value holds the
// end-of-file byte, so the key is made as the line is.
TMasterKey ListedBookKey(std::string_view category, std::string_view detailUrl);

// The key of `line` (one line of the book master file without its line end) when it is a book
// line of the issue whose lines carry `date` (yyyymmdd) in their twelfth column; nothing for a
// line of another date, a blank line, or a line of another shape.
std::optional<TMasterKey> KeyOfMasterLine(std::string_view line, std::string_view date);

// Counted by key, so that an issue that lists one book twice under one category keeps both.
class TMasterBooks {
 public:
  enum TOutcome {
    Read,         // the whole file was read (a missing file holds no book)
    Unreadable,   // it is there but could not be read: nothing is known of it
    Interrupted,  // `keepGoing` said no before the end
  };

  // Reads the whole file at `path`, a fixed buffer at a time: its lines may stand in any order,
  // end in CR LF, LF, CR or CR CR LF, and be mixed with blank, foreign or hand-typed lines; a last
  // line without a line end counts too. `keepGoing` is asked between buffers, so a stop is
  // honoured while a large file is read. A line longer than kLongestLine is passed over.
  static TMasterBooks FromFile(const std::string& path, std::string_view date,
                               const std::function<bool()>& keepGoing = {});

  TOutcome Outcome() const { return outcome_; }
  // For Unreadable: the file and the system's reason (code page 932).
  const std::string& Problem() const { return problem_; }
  // True, counting it off, when the file holds a line of this book not yet counted off.
  bool TakeOne(const TMasterKey& key);
  int Count() const { return count_; }

  static constexpr std::size_t kReadSize = 1u << 20;
  static constexpr std::size_t kLongestLine = 16u << 20;

 private:
  void AddLinesOf(std::string_view complete, std::string_view date);

  std::map<TMasterKey, int> books_;
  int count_ = 0;
  TOutcome outcome_ = Read;
  std::string problem_;
};

}  // namespace sorvik
