// TBookLineSink: where the book master writer hands each finished line.
#pragma once

#include <string_view>

namespace sorvik {

class TBookLineSink {
 public:
  virtual ~TBookLineSink() = default;
  // One whole line, without its line end; appended with it, or not at all when this throws.
  virtual void Append(std::string_view line) = 0;
};

}  // namespace sorvik
