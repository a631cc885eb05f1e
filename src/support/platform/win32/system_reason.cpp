// The system's reason for a failed call, in English, on Windows.
#include <system_error>

#include "support/file_error.h"

namespace sorvik {

// The error numbers here are the C library's (win32::ErrnoFrom turns Windows errors into them),
// and the C library's texts for them are English whatever the system's language.
std::string SystemReason(int error) { return std::generic_category().message(error); }

}  // namespace sorvik
