// The window placement store on Windows: the placement record as registry texts.
#include "shell/win32/form_placement.h"

#include <cstdio>
#include <optional>
#include <stdexcept>

#include "support/placement_store.h"

namespace sorvik::win32 {
namespace {

// "l,t,r,b" and "x,y,x,y": four integers separated by commas, nothing else.
std::optional<RECT> ParseFour(const std::string& text) {
  long v[4];
  char end = 0;
  if (std::sscanf(text.c_str(), "%ld,%ld,%ld,%ld%c", &v[0], &v[1], &v[2], &v[3], &end) != 4) return std::nullopt;
  return RECT{v[0], v[1], v[2], v[3]};
}

std::string FourText(long a, long b, long c, long d) {
  return std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c) + "," + std::to_string(d);
}

}  // namespace

void TFormPlacement::Restore(HWND window, SIZE minimum) {
  const TPlacementStore store(subkey_);
  const std::optional<RECT> normal = ParseFour(store.Read("NormPos").value_or(""));
  if (!normal || normal->right <= normal->left || normal->bottom <= normal->top) return;

  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (!GetWindowPlacement(window, &placement)) return;
  placement.rcNormalPosition = *normal;
  if (normal->right - normal->left < minimum.cx) placement.rcNormalPosition.right = normal->left + minimum.cx;
  if (normal->bottom - normal->top < minimum.cy) placement.rcNormalPosition.bottom = normal->top + minimum.cy;
  if (const std::optional<RECT> minMax = ParseFour(store.Read("MinMaxPos").value_or(""))) {
    placement.ptMinPosition = POINT{minMax->left, minMax->top};
    placement.ptMaxPosition = POINT{minMax->right, minMax->bottom};
  }
  // Placed while still hidden; the state is applied as the window is shown.
  placement.showCmd = SW_HIDE;
  SetWindowPlacement(window, &placement);

  const std::string show = store.Read("ShowCmd").value_or("");
  if (show == std::to_string(SW_SHOWMAXIMIZED)) showCommand_ = SW_SHOWMAXIMIZED;
  if (show == std::to_string(SW_SHOWMINIMIZED)) showCommand_ = SW_SHOWMINIMIZED;
}

void TFormPlacement::Save(HWND window) {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (!GetWindowPlacement(window, &placement)) throw std::runtime_error("GetWindowPlacement failed");
  int show = SW_SHOWNORMAL;
  if (IsZoomed(window)) show = SW_SHOWMAXIMIZED;
  if (IsIconic(window)) show = SW_SHOWMINIMIZED;
  const RECT& r = placement.rcNormalPosition;
  TPlacementStore store(subkey_);
  store.Write("FormVersion", "0");
  store.Write("Flags", std::to_string(placement.flags));
  store.Write("ShowCmd", std::to_string(show));
  store.Write("PixelsPerInch", "96");
  store.Write("MinMaxPos", FourText(placement.ptMinPosition.x, placement.ptMinPosition.y, placement.ptMaxPosition.x,
                                    placement.ptMaxPosition.y));
  store.Write("NormPos", FourText(r.left, r.top, r.right, r.bottom));
  store.Write("Visible", IsWindowVisible(window) ? "1" : "0");
}

}  // namespace sorvik::win32
