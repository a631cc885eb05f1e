// The system's reason for a failed call, in English, on Linux.
#include <locale.h>
#include <string.h>

#include "support/files/file_error.h"

namespace sorvik {

// The C locale's texts, whatever the user's locale: the log is code page 932 and a translated
// message may be in any character set.
std::string SystemReason(int error, std::uint32_t) {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  if (c == static_cast<locale_t>(0)) return "error " + std::to_string(error);
  return strerror_l(error, c);
}

}  // namespace sorvik
