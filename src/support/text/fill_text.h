// Filling the numbered places ("%1", "%2", ...) of a fixed text with the values of one message.
#pragma once

#include <initializer_list>
#include <string>

namespace sorvik {

// `pattern` with "%1", "%2", ... replaced by `values` in order. The pattern is code page 932,
// where "%" and the digits never stand as the second byte of a character, so a byte search is safe.
std::string FillText(const std::string& pattern, std::initializer_list<std::string> values);

}  // namespace sorvik
