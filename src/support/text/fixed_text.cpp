// Converts a fixed text on its first use.
#include "support/text/fixed_text.h"

#include "support/text/cp932.h"

namespace sorvik {

const std::string& JText::str() const {
  std::call_once(once_, [this] { bytes_ = Utf8ToCp932(utf8_); });
  return bytes_;
}

}  // namespace sorvik
