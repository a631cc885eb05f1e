// What only the Win32 window has to show: the design's font on its controls, the About box's own
// layout and Esc, and the session's end.
#include <gmock/gmock.h>
#include <windows.h>

#include "shell/win32/form_dll.h"
// After windows.h, which it builds on.
#include <commctrl.h>

#include <chrono>
#include <functional>
#include <string>

#include "shell/win32/about_form.h"
#include "shell/win32/control_ids.h"
#include "support/cp932.h"
#include "test_env.h"

namespace sorvik::win32 {
namespace {

using namespace std::chrono_literals;
using test::Sj;

// Drives a TFormDLL on the test's own thread by window messages and compares what Windows reports
// back. SetUp erases the placement key and writes the host folder's ini files; Make then builds
// the form with its callbacks, and Open goes on to restore, show and pump until the form is
// activated. SendMessageW reaches the window procedure directly, while posted messages wait for
// Pump, so a case that uses Make alone can act on a form that is not activated yet.
constexpr const wchar_t* kPlacementKey = L"software\\Tavrel\\Quirvo\\TFormDLL";

std::wstring WindowText(HWND w) {
  // The reported length leaves out the terminator, so one more place is kept for it; the count
  // GetWindowTextW returns then cuts it off again.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(w)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(w, text.data(), static_cast<int>(text.size()))));
  return text;
}

// UTF-8 test text as the window shows it.
std::wstring W(const char* utf8) {
  const std::string cp932 = Sj(utf8);
  // No CP932 byte yields more than one wide character, so the byte count is room enough: "作者 " is
  // 5 bytes and comes back as 3. The extra one keeps the size above zero for an empty text, since
  // a size of 0 would only ask for the length needed.
  std::wstring out(cp932.size() + 1, L'\0');
  out.resize(static_cast<std::size_t>(MultiByteToWideChar(932, 0, cp932.data(), static_cast<int>(cp932.size()),
                                                          out.data(), static_cast<int>(out.size()))));
  return out;
}

// "x,y wxh" in the parent's client coordinates.
std::string Where(HWND w) {
  RECT r;
  GetWindowRect(w, &r);
  // The rectangle is passed as two points, top left and bottom right; both shift alike, so width
  // and height stay as they were.
  MapWindowPoints(HWND_DESKTOP, GetParent(w), reinterpret_cast<POINT*>(&r), 2);
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + "x" +
         std::to_string(r.bottom - r.top);
}

std::string RegistryText(const wchar_t* name) {
  wchar_t value[256];
  DWORD size = sizeof value;
  if (RegGetValueW(HKEY_CURRENT_USER, kPlacementKey, name, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
    return "<none>";
  std::string out;
  for (const wchar_t* c = value; *c; ++c) out += static_cast<char>(*c);
  return out;
}

class Win32Window : public testing::Test {
 protected:
  void SetUp() override {
    RegDeleteTreeW(HKEY_CURRENT_USER, kPlacementKey);
    host_ = test::MakeHostLayout("host");
    test::WriteBytes(host_ / "Quirvo.ini", "[TSetup]\r\nDataDir_Text=" + (host_ / "data").string() + "\\\r\n");
    test::WriteBytes(host_ / "trc.ini",
                     "[Site]\r\nRoot=http://127.0.0.1:9\r\n[Setting]\r\ncount=1\r\nChecked0=False\r\n");
  }
  void TearDown() override {
    // The form goes first; the pump with no time limit left then empties the thread's queue once,
    // so no message reaches the next case.
    form_.reset();
    Pump([] { return false; }, 0ms);
  }

  TFormDLL& Make(bool settingsMode) {
    form_ = std::make_unique<TFormDLL>(settingsMode);
    form_->SetQuitHandler([this] { ++quits_; });
    form_->SetExecutableDir((host_ / "plugin").string() + "\\");
    form_->SetDocumentOpener([](const std::string&) {});
    return *form_;
  }
  TFormDLL& Open(bool settingsMode) {
    Make(settingsMode).RestoreFormState();
    form_->Show();
    EXPECT_TRUE(Pump([this] { return form_->Logic().FActivated; }, 5s));
    return *form_;
  }
  static bool Pump(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
      // Asked before the deadline is, so even a limit of 0 ms serves the queue and tests the
      // condition once.
      if (done()) return true;
      if (std::chrono::steady_clock::now() >= deadline) return false;
      // Sleeps 10 ms at most, because the condition may come true without a message arriving.
      MsgWaitForMultipleObjectsEx(0, nullptr, 10, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
  }
  static HWND Control(HWND window, int id) {
    HWND found = nullptr;
    for (HWND w = GetWindow(window, GW_CHILD); w && !found; w = GetWindow(w, GW_HWNDNEXT)) {
      // Depth first: a child is compared before its own children, and the first match ends the
      // walk at every level.
      found = GetDlgCtrlID(w) == id ? w : Control(w, id);
    }
    return found;
  }
  HWND Control(int id) const { return Control(form_->Handle(), id); }

  std::filesystem::path host_;
  std::unique_ptr<TFormDLL> form_;
  int quits_ = 0;
};

TEST_F(Win32Window, TheControlsCarryTheDesignsFontAndTheCheckListItsRowHeight) {
  Open(true);
  HWND list = Control(kSetting);
  EXPECT_EQ(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0), 12);
  for (int id : {kSetting, kButtonPlay, kMemo1}) {
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(Control(id), WM_GETFONT, 0, 0)), sizeof font, &font);
    EXPECT_EQ(std::wstring(font.lfFaceName), W("ＭＳ Ｐゴシック")) << id;
    // Negative means the height of the characters themselves, not of the cell with its internal
    // leading.
    EXPECT_EQ(font.lfHeight, -12) << id;
    EXPECT_EQ(font.lfCharSet, SHIFTJIS_CHARSET) << id;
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
  // The sum of two opposite edges is twice the centre, which avoids halving. A box 101 wide in a
  // window from 0 to 200 can lie at 49 to 150: 199 against 200, the one allowed.
  EXPECT_LE(std::abs((box.left + box.right) - (main.left + main.right)), 1);
  EXPECT_LE(std::abs((box.top + box.bottom) - (main.top + main.bottom)), 1);
  GetClientRect(about, &box);
  EXPECT_EQ(box.right, 334);
  EXPECT_EQ(box.bottom, 204);
  EXPECT_EQ(WindowText(Control(about, kLabelCopyLeft)), W("作者 "));
  EXPECT_EQ(Where(Control(about, kImageMain)), "8,8 64x64");
  EXPECT_EQ(Where(Control(about, kBtnCancel)), "127,169 75x25");

  SetFocus(Control(about, kBtnCancel));
  // Sent to the button itself, as Pump has no IsDialogMessageW to turn Esc into a cancel.
  SendMessageW(Control(about, kBtnCancel), WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_FALSE(IsWindowVisible(about));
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
  // Destroyed before the files are read, so that anything stored on destruction would show too.
  form_.reset();
  EXPECT_EQ(test::ReadBytes(host_ / "trc.ini"), ini);
  EXPECT_FALSE(std::filesystem::exists(host_ / "data" / "Quirvo.log"));
  EXPECT_EQ(RegistryText(L"NormPos"), "<none>");
}

}  // namespace
}  // namespace sorvik::win32
