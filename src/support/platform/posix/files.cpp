// The path rules of Linux: POSIX paths, their bytes as they are.
#include "support/files.h"

#include "support/cp932.h"
#include "support/path_style.h"

namespace sorvik {

const TPathStyle kHostPathStyle = TPathStyle::Posix;

// Linux file names are UTF-8 bytes, so the host's Japanese folder name is one only once converted.
std::string PathOfIniText(std::string_view text) { return Cp932ToUtf8(text); }

}  // namespace sorvik
