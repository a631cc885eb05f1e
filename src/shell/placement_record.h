// The placement record of a window, as both windows keep it in the placement store.
#pragma once

#include <optional>
#include <string>

#include "support/settings/placement_store.h"

namespace sorvik {

// A rectangle by its edges, as the record writes it: "left,top,right,bottom".
struct TEdges {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  friend bool operator==(const TEdges&, const TEdges&) = default;
};

// The window's state, under the numbers Windows gives its show commands.
enum class TShowState { Normal = 1, Minimized = 2, Maximized = 3 };

// The seven values "FormVersion", "Flags", "ShowCmd", "PixelsPerInch", "MinMaxPos", "NormPos" and
// "Visible". The normal rectangle is the outer one, frame included, as Windows keeps a placement:
// restored as it was stored, a window neither grows nor creeps by its frame.
struct TPlacementRecord {
  // "NormPos"; only a rectangle with a width and a height counts.
  std::optional<TEdges> NormalPosition;
  TShowState Show = TShowState::Normal;
  // "MinMaxPos": where the window goes minimised (left, top) and maximised (right, bottom);
  // written as four -1 when the window has no say in it.
  std::optional<TEdges> MinMaxPosition;
  unsigned Flags = 0;
  bool Visible = true;
};

// The state a window is stored in as it closes: the one it would be restored to, as Windows
// programs keep it, so a window closed while minimised (from the taskbar, by its host) is stored
// normal, or maximised when it was maximised before.
TShowState StoredShowState(bool maximized, bool minimized, bool restoresToMaximized);
// The state a start shows the window in: what was stored, but never minimised, whoever stored it.
TShowState StartingShowState(TShowState stored);

// What the store holds; a value that is missing or unreadable is left at its default, so a
// record never stored reads as nothing to restore.
TPlacementRecord ReadPlacementRecord(const TPlacementStore& store);
// Writes all seven values. Throws what the store throws.
void WritePlacementRecord(TPlacementStore& store, const TPlacementRecord& record);

// The four integers of "NormPos" and "MinMaxPos": separated by commas, blanks around each
// allowed, nothing else.
std::optional<TEdges> ParseEdges(const std::string& text);
std::string EdgesText(const TEdges& edges);

}  // namespace sorvik
