// What only the Win32 window has to show, pressed through its controls by control id: the design's
// font, the focus and Ctrl+Tab, the z-order, the speed buttons, the About box's own layout, Esc and
// icon, and the session's end. The cases both windows share are in ../window_contract_test.cpp.
#include <gmock/gmock.h>

#include "shell/win32/main_window.h"
#include "support/platform/win32/windows_api.h"
// After windows.h, which it builds on.
#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "main_window_search.h"
#include "placement_registry.h"
#include "shell/win32/about_form.h"
#include "shell/win32/control_ids.h"
#include "shell/window_texts.h"
#include "support/text/cp932.h"
#include "test_env.h"
#include "timer_after.h"

namespace sorvik::win32 {
namespace {

using namespace std::chrono_literals;
using test::Sj;
using testing::HasSubstr;

std::wstring WindowText(HWND w) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(w)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(w, text.data(), static_cast<int>(text.size()))));
  return text;
}

// UTF-8 test text as the window shows it.
std::wstring W(const char* utf8) {
  const std::string cp932 = Sj(utf8);
  std::wstring out(cp932.size() + 1, L'\0');
  out.resize(static_cast<std::size_t>(MultiByteToWideChar(932, 0, cp932.data(), static_cast<int>(cp932.size()),
                                                          out.data(), static_cast<int>(out.size()))));
  return out;
}

// The window's rectangle as "x,y wxh": in screen coordinates for a top-level window, in its
// parent's client coordinates for a control.
std::string Where(HWND w) {
  RECT r;
  GetWindowRect(w, &r);
  if (HWND parent = GetParent(w); parent && (GetWindowLongPtrW(w, GWL_STYLE) & WS_CHILD)) {
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
  }
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + "x" +
         std::to_string(r.bottom - r.top);
}

// The screen's dots per inch as Wine reads them when a process starts, set for the copies of
// this program started while it lives; the values found before are put back afterwards.
class SystemDotsPerInch {
 public:
  explicit SystemDotsPerInch(DWORD dpi) {
    for (Place& place : places_) {
      RegCreateKeyExW(place.root, place.key, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &place.open, nullptr);
      DWORD value = 0;
      DWORD size = sizeof value;
      if (RegQueryValueExW(place.open, L"LogPixels", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) ==
          ERROR_SUCCESS)
        place.before = value;
      RegSetValueExW(place.open, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi);
    }
  }
  ~SystemDotsPerInch() {
    for (Place& place : places_) {
      if (place.before)
        RegSetValueExW(place.open, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&*place.before),
                       sizeof *place.before);
      else
        RegDeleteValueW(place.open, L"LogPixels");
      RegCloseKey(place.open);
    }
  }
  SystemDotsPerInch(const SystemDotsPerInch&) = delete;
  SystemDotsPerInch& operator=(const SystemDotsPerInch&) = delete;

 private:
  struct Place {
    HKEY root;
    const wchar_t* key;
    HKEY open = nullptr;
    std::optional<DWORD> before;
  };
  Place places_[2] = {{HKEY_CURRENT_USER, L"Control Panel\\Desktop", nullptr, std::nullopt},
                      {HKEY_CURRENT_CONFIG, L"Software\\Fonts", nullptr, std::nullopt}};
};

// Runs this test program once more with `filter` and one more environment variable; its exit code.
DWORD RunThisProgram(const std::string& filter, const wchar_t* variable, const std::wstring& value) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring command =
      L"\"" + std::wstring(self) + L"\" --gtest_filter=" + std::wstring(filter.begin(), filter.end());
  SetEnvironmentVariableW(variable, value.c_str());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  const BOOL started =
      CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
  SetEnvironmentVariableW(variable, nullptr);
  if (!started) return static_cast<DWORD>(-1);
  DWORD code = static_cast<DWORD>(-1);
  if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0) GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return code;
}

// A host folder as a user has it, the plug-in's folder current, and a window in it. The window's
// placement starts from nothing: every case sees the designed place.
class Win32Window : public testing::Test {
 protected:
  void SetUp() override {
    test::ForgetPlacement();
    host_ = test::MakeHostLayout("host");
    test::WriteBytes(host_ / "Quirvo.ini", "[TSetup]\r\nDataDir_Text=" + (host_ / "data").string() + "\\\r\n");
    // Nothing listens on port 9: a run there fails each fetch at once.
    test::WriteBytes(host_ / "trc.ini", "[Site]\r\nRoot=http://127.0.0.1:9\r\n");
  }
  void TearDown() override {
    form_.reset();
    Pump([] { return false; }, 0ms);
  }

  TFormDLL& Make(bool settingsMode) {
    form_ = std::make_unique<TFormDLL>(settingsMode);
    form_->SetQuitHandler([this] { ++quits_; });
    form_->SetExecutableDir((host_ / "plugin").string() + "\\");
    form_->SetDocumentOpener([this](const std::string& address) { opened_.push_back(address); });
    return *form_;
  }
  TFormDLL& Open(bool settingsMode) {
    Make(settingsMode).RestoreFormState();
    form_->Show();
    EXPECT_TRUE(Pump([this] { return form_->Logic().FActivated; }, 5s));
    return *form_;
  }
  // Serves the thread's messages until `done` holds or `limit` has passed.
  static bool Pump(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
      if (done()) return true;
      if (std::chrono::steady_clock::now() >= deadline) return false;
      MsgWaitForMultipleObjectsEx(0, nullptr, 10, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
  }

  // A control of `window` (by default the main window), wherever it lies among its descendants.
  HWND Control(int id, HWND window = nullptr) const {
    HWND found = test::FindControl(window ? window : form_->Handle(), id);
    EXPECT_NE(found, nullptr) << "control " << id;
    return found;
  }
  void Click(int id, HWND window = nullptr) const { SendMessageW(Control(id, window), BM_CLICK, 0, 0); }
  void Escape(HWND control) const {
    SetFocus(control);
    SendMessageW(control, WM_KEYDOWN, VK_ESCAPE, 0);
  }
  std::string Log() const { return test::ReadBytes(host_ / "data" / "Quirvo.log"); }
  std::string PluginIni() const { return test::ReadBytes(host_ / "trc.ini"); }

  std::filesystem::path host_;
  std::unique_ptr<TFormDLL> form_;
  int quits_ = 0;
  std::vector<std::string> opened_;
};

TEST_F(Win32Window, TheControlsCarryTheDesignsFontAndTheCheckListItsRowHeight) {
  Open(true);
  HWND list = Control(kSetting);
  EXPECT_EQ(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0), 12);
  for (int id : {kSetting, kButtonPlay, kMemo1}) {
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(Control(id), WM_GETFONT, 0, 0)), sizeof font, &font);
    EXPECT_EQ(std::wstring(font.lfFaceName), W("ＭＳ Ｐゴシック")) << id;
    EXPECT_EQ(font.lfHeight, -12) << id;
    EXPECT_EQ(font.lfCharSet, SHIFTJIS_CHARSET) << id;
  }
}

// With the memo's page stored, a harvest starts with the focus where Esc reaches the run buttons,
// whether or not the desktop activated the window.
TEST_F(Win32Window, AHarvestStartsWithTheFocusWhereEscPressesStop) {
  test::WriteBytes(host_ / "trc.ini",
                   "[Site]\r\nRoot=http://127.0.0.1:9\r\n[TFormDLL]\r\nPageControl1_ActivePage=TabSheet1\r\n");
  TFormDLL& w = Make(false);
  HWND focusAtStart = nullptr;
  int pageAtStart = -1;
  w.Logic().SetRun([&](TRunForm run) {
    focusAtStart = GetFocus();
    pageAtStart = static_cast<int>(SendMessageW(Control(kPageControl1), TCM_GETCURSEL, 0, 0));
    if (focusAtStart) SendMessageW(focusAtStart, WM_KEYDOWN, VK_ESCAPE, 0);
    for (int round = 0; round < 40 && !run.Control.StopRequested(); ++round) run.Control.Wait(0.05);
  });
  w.RestoreFormState();
  w.Show();
  ASSERT_TRUE(Pump([this] { return quits_ == 1; }, 10s));
  EXPECT_EQ(pageAtStart, 0);
  EXPECT_TRUE(IsChild(w.Handle(), focusAtStart));
  EXPECT_NE(focusAtStart, Control(kMemo1));
  EXPECT_THAT(Log(), HasSubstr(Sj("停止ボタン押下")));
}

// Painting the tab control alone must not cover the page: it lies below both pages.
TEST_F(Win32Window, TheTabControlLiesBelowItsPages) {
  Open(true);
  std::vector<HWND> topToBottom;
  for (HWND c = GetWindow(form_->Handle(), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) topToBottom.push_back(c);
  const auto depth = [&](int id) {
    return std::find(topToBottom.begin(), topToBottom.end(), Control(id)) - topToBottom.begin();
  };
  EXPECT_GT(depth(kPageControl1), depth(kMemo1));
  EXPECT_GT(depth(kPageControl1), depth(kSetting));
}

// Ctrl+Tab and Ctrl+Shift+Tab switch the page from any control; the focus follows when it was
// on the page.
TEST_F(Win32Window, CtrlTabSwitchesThePageFromAnyControl) {
  Open(true);
  const auto press = [](HWND control, bool shift) {
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_CONTROL] = 0x80;
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(keys);
    SetFocus(control);
    SendMessageW(control, WM_KEYDOWN, VK_TAB, 0);
    keys[VK_CONTROL] = 0;
    keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
  };
  const struct {
    int from;
    bool shift;
    int page;
    int focus;
  } presses[] = {{kSetting, false, 0, kMemo1},
                 {kMemo1, true, 1, kSetting},
                 {kButtonStop, false, 0, kButtonStop},
                 {kPageControl1, true, 1, kPageControl1}};
  for (const auto& p : presses) {
    press(Control(p.from), p.shift);
    EXPECT_EQ(SendMessageW(Control(kPageControl1), TCM_GETCURSEL, 0, 0), p.page) << p.from;
    EXPECT_EQ(IsWindowVisible(Control(kMemo1)) != FALSE, p.page == 0) << p.from;
    EXPECT_EQ(IsWindowVisible(Control(kSetting)) != FALSE, p.page == 1) << p.from;
    EXPECT_EQ(GetFocus(), Control(p.focus)) << p.from;
  }
}

// The speed buttons are flat tool buttons: a press leaves the focus where it was, one let go
// outside clicks nothing, and Tab never stops on them.
TEST_F(Win32Window, TheSpeedButtonsNeverTakeTheFocus) {
  Open(true);
  HWND pause = Control(kButtonPause);
  SetFocus(pause);
  for (int id : {kSpeedButtonURL, kSpeedButtonAbout}) {
    SendMessageW(Control(id), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    EXPECT_EQ(GetFocus(), pause) << id;
    SendMessageW(Control(id), WM_LBUTTONUP, 0, MAKELPARAM(-20, -20));
  }
  EXPECT_EQ(form_->AboutForm(), nullptr) << "let go outside: no click";
  HWND at = pause;
  for (int step = 0; step < 20; ++step) {
    at = GetNextDlgTabItem(form_->Handle(), at, FALSE);
    ASSERT_NE(at, nullptr);
    EXPECT_NE(at, Control(kSpeedButtonURL));
    EXPECT_NE(at, Control(kSpeedButtonAbout));
  }
}

// Moving a control copies its old pixels along and growing one asks only for its new part: after a
// resize or a maximise, every control it moved or grew is to be drawn whole again, or the buttons,
// the status bar and the top strip's text stay blank or stale until the mouse passes over them.
TEST_F(Win32Window, AResizeOrAMaximiseRedrawsEveryControlItMovedOrGrew) {
  TFormDLL& w = Open(true);
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"resize", [&] { SetWindowPos(w.Handle(), nullptr, 100, 80, 520, 400, SWP_NOZORDER | SWP_NOACTIVATE); }},
      {"maximise", [&] { ShowWindow(w.Handle(), SW_MAXIMIZE); }},
  };
  for (const auto& [name, change] : changes) {
    Pump([] { return false; }, 50ms);
    RedrawWindow(w.Handle(), nullptr, nullptr, RDW_VALIDATE | RDW_ALLCHILDREN);
    change();
    for (int id : {kPanel1, kPageControl1, kSetting, kPanel2, kButtonPlay, kButtonSkip, kButtonStop, kButtonPause,
                   kStatusBar1}) {
      RECT waiting{}, whole{};
      GetUpdateRect(Control(id), &waiting, FALSE);
      GetClientRect(Control(id), &whole);
      EXPECT_TRUE(EqualRect(&waiting, &whole)) << name << ": control " << id << " waits for " << waiting.left << ","
                                               << waiting.top << "-" << waiting.right << "," << waiting.bottom;
    }
  }
}

TEST_F(Win32Window, TheAboutBoxIsOwnedCentredAsDesignedAndHiddenByEsc) {
  TFormDLL& w = Open(true);
  SendMessageW(Control(kSpeedButtonAbout), BM_CLICK, 0, 0);
  ASSERT_NE(w.AboutForm(), nullptr);
  HWND about = w.AboutForm()->Handle();
  EXPECT_EQ(GetWindow(about, GW_OWNER), w.Handle());
  EXPECT_EQ(WindowText(about), W("バージョン情報"));
  RECT box, main;
  GetWindowRect(about, &box);
  GetWindowRect(w.Handle(), &main);
  EXPECT_LE(std::abs((box.left + box.right) - (main.left + main.right)), 1);
  EXPECT_LE(std::abs((box.top + box.bottom) - (main.top + main.bottom)), 1);
  GetClientRect(about, &box);
  EXPECT_EQ(box.right, 334);
  EXPECT_EQ(box.bottom, 204);
  EXPECT_EQ(WindowText(Control(kLabelCopyLeft, about)), W("作者 "));
  EXPECT_EQ(Where(Control(kImageMain, about)), "8,8 64x64");
  EXPECT_EQ(Where(Control(kBtnCancel, about)), "127,169 75x25");

  SetFocus(Control(kBtnCancel, about));
  SendMessageW(Control(kBtnCancel, about), WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_FALSE(IsWindowVisible(about));
}

// The About box's icon is drawn at 32 x 32 whatever the system's icon size: at 144 dots per inch
// (150 %) that is 48 x 48, and the icon drawn at that size would be cropped to its top-left part.
// Wine reads the dots per inch once as a process starts, so the case at 144 runs in a copy of this
// program started with that setting; its picture must be the one drawn here at 96.
TEST_F(Win32Window, TheAboutIconIsDrawnWholeAt144DotsPerInch) {
  const auto iconPicture = [this] {
    TFormDLL& w = Open(true);
    Click(kSpeedButtonAbout);
    auto picture = reinterpret_cast<HBITMAP>(
        SendMessageW(Control(kImageSub, w.AboutForm()->Handle()), STM_GETIMAGE, IMAGE_BITMAP, 0));
    BITMAPINFO info{};
    info.bmiHeader = {sizeof info.bmiHeader, 32, -32, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    std::string pixels(32 * 32 * 4, '\0');
    HDC screen = GetDC(nullptr);
    const int rows = picture ? GetDIBits(screen, picture, 0, 32, pixels.data(), &info, DIB_RGB_COLORS) : 0;
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(rows, 32);
    return pixels;
  };
  if (const char* out = std::getenv("SORVIK_ICON_PICTURE_AT_144")) {
    // The copy: only worth its picture if the setting took.
    ASSERT_EQ(GetDpiForSystem(), 144u);
    ASSERT_EQ(GetSystemMetrics(SM_CXICON), 48);
    test::WriteBytes(out, iconPicture());
    return;
  }
  ASSERT_EQ(GetDpiForSystem(), 96u);
  const std::string at96 = iconPicture();
  bool drawn = false;
  for (std::size_t i = 4; i < at96.size() && !drawn; i += 4) drawn = at96.compare(i, 4, at96, 0, 4) != 0;
  ASSERT_TRUE(drawn) << "no icon in the picture";
  form_.reset();
  const std::filesystem::path at144 = test::MakeDir("icon-at-144") / "picture";
  {
    SystemDotsPerInch dpi(144);
    ASSERT_EQ(RunThisProgram("Win32Window.TheAboutIconIsDrawnWholeAt144DotsPerInch", L"SORVIK_ICON_PICTURE_AT_144",
                             at144.wstring()),
              0u);
  }
  ASSERT_TRUE(std::filesystem::exists(at144));
  EXPECT_TRUE(test::ReadBytes(at144) == at96) << "the picture at 144 dots per inch differs from the one at 96";
}

// The rightmost column that `text` inks when drawn in `font` with room to spare: past its advance
// where a glyph overhangs. -1 for none.
int InkRight(HFONT font, const std::wstring& text) {
  constexpr int kWidth = 800;
  constexpr int kHeight = 40;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP picture = CreateCompatibleBitmap(screen, kWidth, kHeight);
  HGDIOBJ oldPicture = SelectObject(dc, picture);
  RECT all{0, 0, kWidth, kHeight};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  DrawTextW(dc, text.c_str(), -1, &all, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, oldFont);
  SelectObject(dc, oldPicture);
  BITMAPINFO info{};
  info.bmiHeader = {sizeof info.bmiHeader, kWidth, -kHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  std::vector<std::uint32_t> pixels(kWidth * kHeight);
  GetDIBits(dc, picture, 0, kHeight, pixels.data(), &info, DIB_RGB_COLORS);
  DeleteObject(picture);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  int right = -1;
  for (int y = 0; y < kHeight; ++y)
    for (int x = right + 1; x < kWidth; ++x)
      if ((pixels[static_cast<std::size_t>(y * kWidth + x)] & 0xFFFFFF) != 0xFFFFFF) right = x;
  return right;
}

// Every label of the About box holds all the ink of its text, and lies inside the box, whatever
// face stands in for the designed one; at 144 dots per inch too, in a copy of this program.
TEST_F(Win32Window, TheAboutBoxsLabelsHoldTheirWholeTextAt96And144DotsPerInch) {
  TFormDLL& w = Open(true);
  Click(kSpeedButtonAbout);
  HWND about = w.AboutForm()->Handle();
  RECT box;
  GetClientRect(about, &box);
  for (int id : {kLabelTitle, kLabelVersion, kLabelCopyLeft, kLabel2, kLabel3, kLabel1, kLabel4}) {
    HWND label = Control(id, about);
    RECT inside;
    GetClientRect(label, &inside);
    const std::wstring text = WindowText(label);
    const HFONT font = reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0));
    EXPECT_LT(InkRight(font, text), inside.right) << "label " << id << " cuts its text";
    RECT place;
    GetWindowRect(label, &place);
    MapWindowPoints(HWND_DESKTOP, about, reinterpret_cast<POINT*>(&place), 2);
    EXPECT_LE(place.right, box.right) << "label " << id << " passes the box's edge";
  }
  if (std::getenv("SORVIK_ABOUT_AT_144")) {
    ASSERT_EQ(GetDpiForSystem(), 144u);
    return;
  }
  ASSERT_EQ(GetDpiForSystem(), 96u);
  form_.reset();
  SystemDotsPerInch dpi(144);
  EXPECT_EQ(RunThisProgram("Win32Window.TheAboutBoxsLabelsHoldTheirWholeTextAt96And144DotsPerInch",
                           L"SORVIK_ABOUT_AT_144", L"1"),
            0u);
}

// A program that holds trc.ini sharing nothing (an editor that locks what it opens) keeps the
// ticks from being read, after about a second of tries: settings mode shows the list greyed out
// and says why, and reads the ticks once the user comes back after the program let go.
TEST_F(Win32Window, SettingsModeWithTheIniHeldLocksTheListUntilAReturnReadsIt) {
  test::WriteBytes(host_ / "trc.ini", "[Setting]\r\ncount=1\r\nChecked0=False\r\n");
  HANDLE holder = CreateFileW((host_ / "trc.ini").wstring().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  TFormDLL& w = Open(true);
  EXPECT_FALSE(IsWindowEnabled(Control(kSetting)));
  EXPECT_NE(GetFocus(), Control(kSetting));
  ASSERT_TRUE(Pump([&] { return w.Logic().StatusTextBytes().starts_with(Sj("保存された分野の選択を読めない")); }, 1s));
  CloseHandle(holder);
  SendMessageW(w.Handle(), WM_ACTIVATE, WA_ACTIVE, 0);
  ASSERT_TRUE(Pump([&] { return IsWindowEnabled(Control(kSetting)) != FALSE; }, 5s));
  EXPECT_EQ(SendMessageW(Control(kSetting), LB_GETITEMDATA, 0, 0), 0) << "item 0 unticked, as stored";
  EXPECT_EQ(SendMessageW(Control(kSetting), LB_GETITEMDATA, 1, 0), 1);
}

// A path in a message is written as Windows writes paths: backslashes only, the plug-in ini from
// the executable's folder.
TEST_F(Win32Window, AFailedStoreOfTheTicksNamesTheIniWithBackslashesOnly) {
  Open(true);
  std::filesystem::remove(host_ / "trc.ini");
  std::filesystem::create_directory(host_ / "trc.ini");  // no file can replace a folder
  SendMessageW(form_->Handle(), WM_CLOSE, 0, 0);
  const std::string log = Log();
  const std::size_t at = log.find(Sj(" に書き込めません"));
  ASSERT_NE(at, std::string::npos) << log;
  const std::size_t lineStart = log.rfind("\r\n", at) + 2;
  const std::string path = log.substr(lineStart, at - lineStart);
  // The host's folder as it is, not the plug-in's folder and "..".
  EXPECT_THAT(path, testing::EndsWith("\\trc.ini"));
  EXPECT_EQ(path.find("\\..\\"), std::string::npos) << path;
  EXPECT_EQ(path.find('/'), std::string::npos) << path;
}

// Windows ends the process as soon as WM_ENDSESSION is answered: a session that ends right after
// a close, before the window was ever activated, must not store the still empty check list.
TEST_F(Win32Window, TheSessionsEndAfterACloseBeforeTheFirstActivationStoresNothing) {
  const std::string ini = test::ReadBytes(host_ / "trc.ini");
  TFormDLL& w = Make(false);
  w.Show();
  SendMessageW(w.Handle(), WM_CLOSE, 0, 0);
  SendMessageW(w.Handle(), WM_QUERYENDSESSION, 0, 0);
  SendMessageW(w.Handle(), WM_ENDSESSION, TRUE, 0);
  EXPECT_EQ(quits_, 1);
  EXPECT_FALSE(w.Logic().FActivated);
  form_.reset();
  EXPECT_EQ(test::ReadBytes(host_ / "trc.ini"), ini);
  EXPECT_FALSE(std::filesystem::exists(host_ / "data" / "Quirvo.log"));
  EXPECT_EQ(test::PlacementValue(L"NormPos"), "<none>");
}

// The system's own modal loops, entered in the window's thread as the system enters them, and
// the close requests that come while one runs. (A WM_QUIT there is the process-level case of the
// end-to-end suite: a system loop that drops it cannot be rescued from inside the thread.)
struct TLoopCloseRow {
  const char* name;
  WPARAM command;  // WM_SYSCOMMAND's: the system menu from the keyboard, the keyboard move loop
  LPARAM key;
  DWORD inLoop;  // GUITHREADINFO's flag while it runs
  int closes;    // WM_CLOSE messages posted to the window inside the loop
};

void PrintTo(const TLoopCloseRow& row, std::ostream* os) { *os << row.name; }

class Win32WindowInALoop : public Win32Window, public testing::WithParamInterface<TLoopCloseRow> {};

// The loop ends, and the closing steps run once however many requests came.
TEST_P(Win32WindowInALoop, ACloseRequestEndsTheLoopAndClosesOnce) {
  const TLoopCloseRow& row = GetParam();
  TFormDLL& w = Open(true);
  bool inLoopAtClose = false;
  auto during = test::After(200, [&] {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    inLoopAtClose = GetGUIThreadInfo(GetCurrentThreadId(), &info) && (info.flags & row.inLoop);
    for (int i = 0; i < row.closes; ++i) PostMessageW(w.Handle(), WM_CLOSE, 0, 0);
  });
  // A loop nothing else ends is ended here, so the case fails instead of hanging.
  bool rescued = false;
  auto rescue = test::After(5000, [&] {
    rescued = true;
    EndMenu();
    PostMessageW(w.Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
  });
  SendMessageW(w.Handle(), WM_SYSCOMMAND, row.command, row.key);  // returns as the loop ends
  Pump([] { return false; }, 0ms);
  EXPECT_TRUE(inLoopAtClose) << "the loop never began";
  EXPECT_FALSE(rescued) << "the close request left the loop running";
  EXPECT_FALSE(IsWindowVisible(w.Handle()));
  EXPECT_EQ(quits_, 1);
}

INSTANTIATE_TEST_SUITE_P(Loops, Win32WindowInALoop,
                         testing::Values(TLoopCloseRow{"SystemMenuClose", SC_KEYMENU, ' ', GUI_INMENUMODE, 1},
                                         TLoopCloseRow{"SystemMenuCloseTwice", SC_KEYMENU, ' ', GUI_INMENUMODE, 2},
                                         TLoopCloseRow{"MoveLoopClose", SC_MOVE, 0, GUI_INMOVESIZE, 1},
                                         TLoopCloseRow{"MoveLoopCloseTwice", SC_MOVE, 0, GUI_INMOVESIZE, 2}),
                         [](const testing::TestParamInfo<TLoopCloseRow>& row) { return row.param.name; });

}  // namespace
}  // namespace sorvik::win32
