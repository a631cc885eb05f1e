// The folder separator of Windows paths.
#include "support/files/path_join.h"

namespace sorvik {

const char kPathSeparator = '\\';

}  // namespace sorvik
