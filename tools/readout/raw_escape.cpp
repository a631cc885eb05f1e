// Escaping of --raw fields.
#include "raw_escape.h"

namespace sorvik::inspect {

// Turns fields into one line that can be split again: tabs and LFs inside a field are escaped, so
// a bare one is a separator or the line's end.
std::string EscapeField(std::string_view field) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(field.size());
  for (char c : field) {
    // Unsigned, since a signed char of 0x83 would be negative and pass the < 0x20 test.
    auto b = static_cast<unsigned char>(c);
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (b < 0x20 || b == 0x7F) {
          out += "\\x";
          out += kHex[b >> 4];
          out += kHex[b & 0xF];
        } else {
          out += c;
        }
    }
  }
  return out;
}

std::string RawLine(std::initializer_list<std::string_view> fields) {
  std::string line;
  bool first = true;
  for (std::string_view f : fields) {
    // A flag rather than line.empty(), so that an empty first field still gets its tab.
    if (!first) line += '\t';
    first = false;
    line += EscapeField(f);
  }
  line += '\n';
  return line;
}

}  // namespace sorvik::inspect
