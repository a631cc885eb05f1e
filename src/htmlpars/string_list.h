// The list of input lines a page is tokenised from, loaded from a file or set from bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sorvik {

// Lines are kept as views into one buffer, so loading a page allocates twice, not once a line.
class TStringList {
 public:
  // Splits at CR LF, a lone CR and a lone LF; the line ends are not kept; a zero byte ends the
  // text. Throws EFileError (a std::system_error) when the file cannot be read.
  void LoadFromFile(const std::string& path);
  void SetText(std::string_view text);
  void Add(std::string_view line);
  void Clear();

  std::size_t Count() const { return lines_.size(); }
  std::string_view operator[](std::size_t i) const { return {buffer_.data() + lines_[i].first, lines_[i].second}; }

 private:
  void SplitFrom(std::size_t start);

  std::string buffer_;
  std::vector<std::pair<std::size_t, std::size_t>> lines_;
};

}  // namespace sorvik
