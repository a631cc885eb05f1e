// The speed buttons of the top strip: flat picture buttons that light up under the mouse and never take the focus.
#pragma once

#include "support/platform/win32/windows_api.h"

namespace sorvik::win32 {

// A window of class kSpeedButtonClass, placed in `parent` with control id `id`, showing `picture`
// (not owned) centred. It draws itself as a toolbar button of the desktop's visual style where
// one is active, with the classic raised and sunken edges otherwise: flat at rest, framed while
// the mouse is over it, pressed while held. A click (or BM_CLICK) sends BN_CLICKED to the parent
// as a push button does; the focus stays where it was, so Esc and the run buttons keep it.
HWND CreateSpeedButton(HWND parent, RECT place, int id, HICON picture);

}  // namespace sorvik::win32
