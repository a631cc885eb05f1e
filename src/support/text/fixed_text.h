// A fixed Japanese text of the program: written once in UTF-8, converted to code page 932 once.
#pragma once

#include <mutex>
#include <string>

namespace sorvik {

// Declared at namespace scope beside the code that needs it:
//   const JText kIssueMark{"号"};
// and used as a code page 932 byte string: line.find(kIssueMark.str()).
class JText {
 public:
  explicit constexpr JText(const char* utf8) : utf8_(utf8) {}
  JText(const JText&) = delete;
  JText& operator=(const JText&) = delete;

  const std::string& str() const;
  operator const std::string&() const { return str(); }
  const char* utf8() const { return utf8_; }

 private:
  const char* utf8_;
  mutable std::once_flag once_;
  mutable std::string bytes_;
};

}  // namespace sorvik
