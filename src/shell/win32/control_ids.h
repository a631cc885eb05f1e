// The Win32 windows' class names and control ids, which tests and the host find them by.
#pragma once

namespace sorvik::win32 {

// The window classes carry the designed class names, so a host that looks for its plug-in's
// window by class finds it.
inline constexpr const wchar_t* kFormDLLClass = L"TFormDLL";
inline constexpr const wchar_t* kAboutFormClass = L"TAboutForm";
inline constexpr const wchar_t* kPanelClass = L"TPanel";
inline constexpr const wchar_t* kSpeedButtonClass = L"TSpeedButton";

// Ids of the main window's controls (GetDlgItem on the window or on the panel holding them).
enum TFormDLLControl : int {
  kPanel1 = 101,
  kSpeedButtonURL = 102,    // in Panel1
  kSpeedButtonAbout = 103,  // in Panel1
  kPageControl1 = 104,
  kMemo1 = 105,
  kSetting = 106,
  kPanel2 = 107,
  kButtonPlay = 108,   // in Panel2
  kButtonSkip = 109,   // in Panel2
  kButtonStop = 110,   // in Panel2
  kButtonPause = 111,  // in Panel2
  kStatusBar1 = 112,
  kRunProgress = 113,  // in StatusBar1
};

// Ids of the About box's controls.
enum TAboutFormControl : int {
  kImageMain = 201,
  kImageSub = 202,
  kLabelTitle = 203,
  kLabelVersion = 204,
  kLabelCopyLeft = 205,
  kLabel2 = 206,
  kLabel3 = 207,
  kLabel1 = 208,
  kLabel4 = 209,
  kBtnCancel = 2,  // IDCANCEL: the box's cancel button
};

}  // namespace sorvik::win32
