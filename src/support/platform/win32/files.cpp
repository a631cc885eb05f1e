// The path rules of Windows: Windows paths, code page 932 bytes that every file call converts.
#include "support/files/files.h"

#include "support/files/path_style.h"

namespace sorvik {

const TPathStyle kHostPathStyle = TPathStyle::Windows;

std::string PathOfIniText(std::string_view text) { return std::string(text); }

}  // namespace sorvik
