// The window procedure's hand-over of a window's messages to the C++ object that owns the window.
#pragma once

#include "support/platform/win32/windows_api.h"

namespace sorvik::win32 {

// The owner's pointer arrives as the creation parameter and is kept in the window's user data;
// messages that come before it (or after the owner let the window go) get the default handling.
// No exception may cross the system's frames: one that reaches here gets the default handling
// too, as the owners' handlers report their own.
template <typename Owner, typename Handler>
LRESULT DispatchToOwner(HWND window, UINT msg, WPARAM wp, LPARAM lp, Handler handle) {
  if (msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lp);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* owner = reinterpret_cast<Owner*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!owner || owner->Handle() != window) return DefWindowProcW(window, msg, wp, lp);
  try {
    return handle(*owner);
  } catch (...) {
    return DefWindowProcW(window, msg, wp, lp);
  }
}

}  // namespace sorvik::win32
