// The window placement store on Windows: the placement record as registry texts.
#include "shell/win32/form_placement.h"

#include <optional>
#include <stdexcept>

#include "shell/placement_record.h"

namespace sorvik::win32 {
namespace {

// Carries a window's placement between the system's WINDOWPLACEMENT and the stored record, both
// ways under the same subkey_. Save reads the live window and writes the record. Restore runs
// before the first show: it sets the rectangle on the hidden window and leaves a maximized state
// in showCommand_ for the later ShowWindow call.
RECT ToRect(const TEdges& e) { return RECT{e.Left, e.Top, e.Right, e.Bottom}; }
TEdges ToEdges(const RECT& r) {
  return {static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right), static_cast<int>(r.bottom)};
}

}  // namespace

void TFormPlacement::Restore(HWND window, SIZE minimum) {
  const TPlacementRecord record = ReadPlacementRecord(TPlacementStore(subkey_));
  // Without a rectangle the stored state is dropped too, so showCommand_ stays SW_SHOWNORMAL.
  if (!record.NormalPosition) return;
  const RECT normal = ToRect(*record.NormalPosition);

  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  // Read first so that flags and the min/max points keep the window's current values where Restore
  // sets none.
  if (!GetWindowPlacement(window, &placement)) return;
  placement.rcNormalPosition = normal;
  // Grows from the fixed left edge: 100 to 300 with a minimum of 368 becomes 100 to 468.
  if (normal.right - normal.left < minimum.cx) placement.rcNormalPosition.right = normal.left + minimum.cx;
  if (normal.bottom - normal.top < minimum.cy) placement.rcNormalPosition.bottom = normal.top + minimum.cy;
  if (const std::optional<TEdges> minMax = record.MinMaxPosition) {
    placement.ptMinPosition = POINT{minMax->Left, minMax->Top};
    placement.ptMaxPosition = POINT{minMax->Right, minMax->Bottom};
  }
  // Placed while still hidden; the state is applied as the window is shown.
  placement.showCmd = SW_HIDE;
  SetWindowPlacement(window, &placement);

  if (StartingShowState(record.Show) == TShowState::Maximized) showCommand_ = SW_SHOWMAXIMIZED;
}

void TFormPlacement::Save(HWND window) {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  // Thrown before the store is opened, so the earlier record survives.
  if (!GetWindowPlacement(window, &placement)) throw std::runtime_error("GetWindowPlacement failed");
  TPlacementRecord record;
  // The flag tells a minimized window that was maximized before from one that was normal.
  record.Show = StoredShowState(IsZoomed(window) != FALSE, IsIconic(window) != FALSE,
                                (placement.flags & WPF_RESTORETOMAXIMIZED) != 0);
  record.Flags = placement.flags;
  // Two points packed as edges, not a rectangle: Left/Top is the minimized position, Right/Bottom
  // the maximized one. Restore unpacks them in this order.
  record.MinMaxPosition =
      TEdges{static_cast<int>(placement.ptMinPosition.x), static_cast<int>(placement.ptMinPosition.y),
             static_cast<int>(placement.ptMaxPosition.x), static_cast<int>(placement.ptMaxPosition.y)};
  record.NormalPosition = ToEdges(placement.rcNormalPosition);
  record.Visible = IsWindowVisible(window) != FALSE;
  TPlacementStore store(subkey_);
  WritePlacementRecord(store, record);
}

}  // namespace sorvik::win32
