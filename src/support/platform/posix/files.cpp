// The path rules of Linux: POSIX paths, their bytes as they are.
#include "support/files/files.h"

#include "support/files/path_style.h"
#include "support/text/cp932.h"

namespace sorvik {

const TPathStyle kHostPathStyle = TPathStyle::Posix;

// Linux file names are UTF-8 bytes, so the host's Japanese folder name is one only once converted.
std::string PathOfIniText(std::string_view text) { return Cp932ToUtf8(text); }

}  // namespace sorvik
