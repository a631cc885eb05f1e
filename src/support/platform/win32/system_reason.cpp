// The system's reason for a failed call, in English, on Windows.
#include <string.h>

#include "support/file_error.h"

namespace sorvik {

// The C runtime's texts are English whatever the language of Windows, and they are Linux's for the
// errors files fail with ("No space left on device"); Windows' own messages follow the user's
// language and may be in any character set.
std::string SystemReason(int error) {
  const char* text = strerror(error);
  return text ? text : "error " + std::to_string(error);
}

}  // namespace sorvik
