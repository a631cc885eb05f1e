// The pictures of the run buttons and the speed buttons, drawn as 16 x 16 icons.
#pragma once

#include "support/platform/win32/windows_api.h"

namespace sorvik::win32 {

enum class TPicture { Play, Skip, Stop, Pause, HomePage, About };

// A new icon, to be released with DestroyIcon; null when it cannot be made.
HICON MakePicture(TPicture picture);

}  // namespace sorvik::win32
