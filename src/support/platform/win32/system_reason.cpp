// The system's reason for a failed call, in English, on Windows.
#include <cstring>

#include "support/file_error.h"

namespace sorvik {

// The error numbers come from the C runtime (errno), whose texts are English on every Windows;
// a system message in the user's language could be in any code page.
std::string SystemReason(int error) {
  const char* text = std::strerror(error);
  return text && *text ? text : "error " + std::to_string(error);
}

}  // namespace sorvik
