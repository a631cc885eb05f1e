// The folder separator of Windows paths.
#include "support/path_join.h"

namespace sorvik {

const char kPathSeparator = '\\';

}  // namespace sorvik
