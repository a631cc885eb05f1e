// The main window's designed geometry, in pixels at 96 dots per inch: both windows take it from here.
#pragma once

namespace sorvik {

// A rectangle as the design gives it: the top-left corner and the size.
struct TDesignRect {
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;
  friend constexpr bool operator==(const TDesignRect&, const TDesignRect&) = default;
};

// The window's outer rectangle (frame included) when nothing is stored, and its least outer size.
inline constexpr TDesignRect kFormDesignedPlace{168, 102, 368, 237};
inline constexpr int kFormMinimumWidth = 250;
inline constexpr int kFormMinimumHeight = 150;

// The strips, top to bottom: Panel1 (the activity line), the pages between, Panel2 (the run
// buttons) and StatusBar1, each the full width.
inline constexpr int kTopStripHeight = 41;
inline constexpr int kButtonStripHeight = 26;
inline constexpr int kStatusBarHeight = 24;

// In Panel1. The activity text is centred in the strip left of them, and ends where they begin.
inline constexpr TDesignRect kSpeedButtonURLPlace{304, 8, 23, 22};
inline constexpr TDesignRect kSpeedButtonAboutPlace{328, 8, 23, 22};
inline constexpr int kActivityTextEnd = kSpeedButtonURLPlace.X - 4;

// In Panel2: ButtonPlay, ButtonSkip, ButtonStop, ButtonPause (TRunButton's order), each 81 x 25 at y 1.
inline constexpr int kRunButtonX[] = {8, 97, 184, 272};
inline constexpr TDesignRect RunButtonPlace(int index) { return {kRunButtonX[index], 1, 81, 25}; }

// The check list's rows (Setting's item height), and the width of the progress display at the
// status bar's right end.
inline constexpr int kCheckListRowHeight = 12;
inline constexpr int kProgressWidth = 120;

}  // namespace sorvik
