// Reading and writing the placement record's values.
#include "shell/placement_record.h"

#include <charconv>

namespace sorvik {
namespace {

// Tab and space are the blanks ParseInt skips; a line break is not one and makes a number
// unreadable.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Trims blanks at both ends, then requires from_chars to use up the rest: " 12 " gives 12 and "-1"
// gives -1, while "12x", "+5" and a number too large for int give nullopt.
std::optional<int> ParseInt(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  int value = 0;
  const char* end = text.data() + text.size();
  auto [at, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || at != end) return std::nullopt;
  return value;
}

}  // namespace

std::optional<TEdges> ParseEdges(const std::string& text) {
  int v[4];
  std::size_t from = 0;
  for (int i = 0; i < 4; ++i) {
    // The fourth field runs to the end of the text, so a surplus number is refused: in "1,2,3,4,5"
    // it is "4,5", which ParseInt rejects at the comma.
    const std::size_t comma = i < 3 ? text.find(',', from) : text.size();
    if (comma == std::string::npos) return std::nullopt;
    const std::optional<int> n = ParseInt(std::string_view(text).substr(from, comma - from));
    if (!n) return std::nullopt;
    v[i] = *n;
    from = comma + 1;
  }
  return TEdges{v[0], v[1], v[2], v[3]};
}

std::string EdgesText(const TEdges& e) {
  return std::to_string(e.Left) + "," + std::to_string(e.Top) + "," + std::to_string(e.Right) + "," +
         std::to_string(e.Bottom);
}

TPlacementRecord ReadPlacementRecord(const TPlacementStore& store) {
  TPlacementRecord record;
  const std::optional<TEdges> normal = ParseEdges(store.Read("NormPos").value_or(""));
  // "10,10,10,50" parses but has no width, so it counts as no rectangle.
  if (normal && normal->Right > normal->Left && normal->Bottom > normal->Top) record.NormalPosition = normal;
  // Four stored -1 come back as a rectangle of -1 edges, not as nullopt.
  record.MinMaxPosition = ParseEdges(store.Read("MinMaxPos").value_or(""));
  const std::optional<int> show = ParseInt(store.Read("ShowCmd").value_or(""));
  // An optional without a value equals no number, so an unreadable state, like an unknown one such
  // as 7, leaves Normal.
  if (show == static_cast<int>(TShowState::Minimized)) record.Show = TShowState::Minimized;
  if (show == static_cast<int>(TShowState::Maximized)) record.Show = TShowState::Maximized;
  const std::optional<int> flags = ParseInt(store.Read("Flags").value_or(""));
  if (flags && *flags >= 0) record.Flags = static_cast<unsigned>(*flags);
  // Exactly "0" means hidden; a missing value or other text counts as visible.
  record.Visible = store.Read("Visible").value_or("1") != "0";
  return record;
}

void WritePlacementRecord(TPlacementStore& store, const TPlacementRecord& record) {
  // In one go: the store replaces its file (on Linux) once, not once per value. The windows are
  // laid out in pixels at 96 dots per inch whatever the screen.
  store.WriteAll({{"FormVersion", "0"},
                  {"Flags", std::to_string(record.Flags)},
                  {"ShowCmd", std::to_string(static_cast<int>(record.Show))},
                  {"PixelsPerInch", "96"},
                  {"MinMaxPos", EdgesText(record.MinMaxPosition.value_or(TEdges{-1, -1, -1, -1}))},
                  {"NormPos", record.NormalPosition ? EdgesText(*record.NormalPosition) : ""},
                  {"Visible", record.Visible ? "1" : "0"}});
}

TShowState StoredShowState(bool maximized, bool minimized, bool restoresToMaximized) {
  if (minimized) return restoresToMaximized ? TShowState::Maximized : TShowState::Normal;
  return maximized ? TShowState::Maximized : TShowState::Normal;
}

TShowState StartingShowState(TShowState stored) {
  return stored == TShowState::Minimized ? TShowState::Normal : stored;
}

}  // namespace sorvik
