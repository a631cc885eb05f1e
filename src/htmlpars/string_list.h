// The list of input lines a page is tokenised from, loaded from a file or set from bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

// Lines are kept in one buffer, each known by where it starts (four bytes a line), so loading a
// page allocates twice, not once a line, and a page of empty lines stays small. A text past
// 4 GiB cannot be held: std::length_error.
class TStringList {
 public:
  // Splits at CR LF, a lone CR and a lone LF; the line ends are not kept; a zero byte ends the
  // text. Throws EFileError (a std::system_error) when the file cannot be read.
  void LoadFromFile(const std::string& path);
  void SetText(std::string_view text);
  void Add(std::string_view line);
  void Clear();

  std::size_t Count() const { return starts_.empty() ? 0 : starts_.size() - 1; }
  std::string_view operator[](std::size_t i) const;

 private:
  void SplitFrom(std::size_t start);
  void CheckSize(std::size_t size) const;

  std::string buffer_;
  // Where each line starts in buffer_, then where the text ends; empty while there are no lines.
  // A line runs to the next start less its line end, which stays in buffer_: CR LF, CR or LF as
  // the text had it, and a zero byte after each added line (no loaded text holds one), so every
  // line's end is found again from the byte before the next start.
  std::vector<std::uint32_t> starts_;
};

}  // namespace sorvik
