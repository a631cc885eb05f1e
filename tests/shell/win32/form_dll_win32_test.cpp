// The Win32 main window and About box, pressed through their real controls by control id.
#include <gmock/gmock.h>
#include <windows.h>

#include "shell/win32/form_dll.h"
// After windows.h, which it builds on.
#include <commctrl.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "shell/win32/about_form.h"
#include "shell/win32/control_ids.h"
#include "shell/window_texts.h"
#include "support/cp932.h"
#include "test_env.h"

namespace sorvik::win32 {
namespace {

using namespace std::chrono_literals;
using test::Sj;
using testing::HasSubstr;

constexpr const wchar_t* kPlacementKey = L"software\\Tavrel\\Quirvo\\TFormDLL";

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

std::string RegistryText(const wchar_t* name) {
  wchar_t value[256];
  DWORD size = sizeof value;
  if (RegGetValueW(HKEY_CURRENT_USER, kPlacementKey, name, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
    return "<none>";
  std::string out;
  for (const wchar_t* c = value; *c; ++c) out += static_cast<char>(*c);
  return out;
}

// Runs `during` from the message queue the next time a message loop serves it.
void Soon(std::function<void()> during) {
  static std::function<void()> pending;
  pending = std::move(during);
  SetTimer(nullptr, 0, 1, [](HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    std::function<void()> run = std::move(pending);
    if (run) run();
  });
}

// A host folder as a user has it, the plug-in's folder current, and a window in it. The window's
// placement starts from nothing: every case sees the designed place.
class Win32Window : public testing::Test {
 protected:
  void SetUp() override {
    RegDeleteTreeW(HKEY_CURRENT_USER, kPlacementKey);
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
  void Reopen() {
    form_.reset();
    Open(true);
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
    struct Search {
      int id;
      HWND found;
    } search{id, nullptr};
    EnumChildWindows(
        window ? window : form_->Handle(),
        [](HWND child, LPARAM lp) -> BOOL {
          auto* s = reinterpret_cast<Search*>(lp);
          if (GetDlgCtrlID(child) != s->id) return TRUE;
          s->found = child;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    EXPECT_NE(search.found, nullptr) << "control " << id;
    return search.found;
  }
  void Click(int id, HWND window = nullptr) const { SendMessageW(Control(id, window), BM_CLICK, 0, 0); }
  void Escape(HWND control) const {
    SetFocus(control);
    SendMessageW(control, WM_KEYDOWN, VK_ESCAPE, 0);
  }
  // The button states as a word: P(lay) S(kip) T(stop) U(pause) in capitals when enabled.
  std::string Buttons() const {
    std::string word = "pstu";
    const int ids[] = {kButtonPlay, kButtonSkip, kButtonStop, kButtonPause};
    for (int i = 0; i < 4; ++i)
      if (IsWindowEnabled(Control(ids[i]))) word[i] = static_cast<char>(word[i] - 'a' + 'A');
    return word;
  }
  // Presses Pause; while its wait runs, `during` runs from the message queue.
  void PauseWhile(std::function<void()> during) {
    Soon([this, during] {
      pausedButtons_ = Buttons();
      during();
    });
    Click(kButtonPause);
  }
  bool Ticked(int index) const {
    return SendMessageW(Control(kSetting), LB_GETITEMDATA, static_cast<WPARAM>(index), 0) == 1;
  }
  std::string Log() const { return test::ReadBytes(host_ / "data" / "Quirvo.log"); }
  std::string PluginIni() const { return test::ReadBytes(host_ / "trc.ini"); }

  std::filesystem::path host_;
  std::unique_ptr<TFormDLL> form_;
  int quits_ = 0;
  std::vector<std::string> opened_;
  std::string pausedButtons_;
};

TEST_F(Win32Window, SettingsModeOpensOnTheTicksPageWithTheControlsAsDesigned) {
  TFormDLL& w = Open(true);
  EXPECT_EQ(WindowText(w.Handle()), W("Sorvik設定"));
  EXPECT_EQ(Where(w.Handle()), "168,102 368x237");
  EXPECT_EQ(SendMessageW(Control(kPageControl1), TCM_GETCURSEL, 0, 0), 1);
  EXPECT_TRUE(IsWindowVisible(Control(kSetting)));
  EXPECT_FALSE(IsWindowVisible(Control(kMemo1)));
  HWND list = Control(kSetting);
  ASSERT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 40);
  EXPECT_EQ(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0), 12);
  wchar_t name[64];
  SendMessageW(list, LB_GETTEXT, 32, reinterpret_cast<LPARAM>(name));
  EXPECT_EQ(std::wstring(name), W("小説"));
  for (int i = 0; i < 40; ++i) EXPECT_TRUE(Ticked(i)) << i;
  EXPECT_EQ(Buttons(), "pSTU");
  EXPECT_FALSE(IsWindowVisible(Control(kRunProgress)));
  // The host's data folder loses its one trailing backslash.
  EXPECT_EQ(w.Logic().FDataDir, (host_ / "data").string());

  // Where the design puts each control, and the design's font on them.
  const struct {
    int id;
    const char* where;
    const char* caption;
  } controls[] = {{kSpeedButtonURL, "304,8 23x22", ""}, {kSpeedButtonAbout, "328,8 23x22", ""},
                  {kButtonPlay, "8,1 81x25", "再開"},   {kButtonSkip, "97,1 81x25", "スキップ"},
                  {kButtonStop, "184,1 81x25", "停止"}, {kButtonPause, "272,1 81x25", "一時停止"}};
  for (const auto& c : controls) {
    EXPECT_EQ(Where(Control(c.id)), c.where) << c.id;
    EXPECT_EQ(WindowText(Control(c.id)), W(c.caption)) << c.id;
  }
  RECT client;
  GetClientRect(w.Handle(), &client);
  EXPECT_EQ(Where(Control(kPanel1)), "0,0 " + std::to_string(client.right) + "x41");
  EXPECT_EQ(Where(Control(kStatusBar1)),
            "0," + std::to_string(client.bottom - 24) + " " + std::to_string(client.right) + "x24");
  LOGFONTW font{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)), sizeof font, &font);
  EXPECT_EQ(std::wstring(font.lfFaceName), W("ＭＳ Ｐゴシック"));
  EXPECT_EQ(font.lfHeight, -12);
  EXPECT_EQ(font.lfCharSet, SHIFTJIS_CHARSET);

  // No smaller than the minimum size, frame included.
  SetWindowPos(w.Handle(), nullptr, 0, 0, 10, 10, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(Where(w.Handle()), "168,102 250x150");
}

TEST_F(Win32Window, StopDuringAPauseEndsItAndSkipThenPlayAreCleared) {
  Open(true);
  PauseWhile([this] { Click(kButtonStop); });
  EXPECT_EQ(pausedButtons_, "PSTu");
  EXPECT_EQ(Buttons(), "pstU");
  EXPECT_THAT(Log(), HasSubstr(Sj("停止ボタン押下")));
  // The stop is still pending, so a new pause ends at once.
  Click(kButtonPause);
  EXPECT_EQ(Buttons(), "pstU");
}

TEST_F(Win32Window, PlayEndsAPauseAndSkipDuringOneLeavesSkipEnabled) {
  Open(true);
  PauseWhile([this] { Click(kButtonPlay); });
  EXPECT_FALSE(form_->Logic().FPaused);
  EXPECT_EQ(Buttons(), "pSTU");
  PauseWhile([this] { Click(kButtonSkip); });
  EXPECT_TRUE(form_->Logic().FPaused);  // ended by the skip, not by Play
  EXPECT_EQ(Buttons(), "pSTU");
  EXPECT_THAT(Log(), HasSubstr(Sj("スキップボタン押下")));
}

TEST_F(Win32Window, EscapePressesStopThenSkipButNothingFromTheMemo) {
  Open(true);
  // The memo's page, chosen as a user does: a click on its tab.
  HWND tabs = Control(kPageControl1);
  RECT tab;
  SendMessageW(tabs, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&tab));
  const LPARAM at = MAKELPARAM((tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
  SendMessageW(tabs, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(tabs, WM_LBUTTONUP, 0, at);
  ASSERT_TRUE(IsWindowVisible(Control(kMemo1)));
  EXPECT_FALSE(IsWindowVisible(Control(kSetting)));

  Escape(Control(kMemo1));
  EXPECT_EQ(Buttons(), "pSTU");
  Escape(Control(kButtonPause));
  EXPECT_EQ(Buttons(), "pstu");
  EXPECT_THAT(Log(), HasSubstr(Sj("停止ボタン押下")));
  EXPECT_FALSE(form_->Logic().FSkipRequested);
  // With Stop disabled and Skip enabled again, Esc presses Skip.
  EnableWindow(Control(kButtonSkip), TRUE);
  Escape(Control(kPageControl1));
  EXPECT_TRUE(form_->Logic().FSkipRequested);
}

TEST_F(Win32Window, TheAboutBoxIsMadeOnceCentredAndHiddenByOkOrEsc) {
  TFormDLL& w = Open(true);
  Click(kSpeedButtonAbout);
  ASSERT_NE(w.AboutForm(), nullptr);
  HWND about = w.AboutForm()->Handle();
  EXPECT_TRUE(IsWindowVisible(about));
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
  // A test executable carries no version information.
  EXPECT_EQ(WindowText(Control(kLabelTitle, about)), L"");
  EXPECT_EQ(WindowText(Control(kLabelVersion, about)), W("バージョン "));
  EXPECT_EQ(WindowText(Control(kLabelCopyLeft, about)), W("作者 "));
  EXPECT_EQ(Where(Control(kImageMain, about)), "8,8 64x64");
  EXPECT_EQ(Where(Control(kBtnCancel, about)), "127,169 75x25");

  // The links open on a left click only, and the box stays.
  for (int link : {kLabel3, kLabel4}) {
    SendMessageW(Control(link, about), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(2, 2));
    SendMessageW(Control(link, about), WM_RBUTTONUP, 0, MAKELPARAM(2, 2));
    SendMessageW(Control(link, about), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    SendMessageW(Control(link, about), WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  }
  EXPECT_THAT(opened_, testing::ElementsAre(kAuthorHomePage, kSupportBoard));
  EXPECT_TRUE(IsWindowVisible(about));

  Click(kBtnCancel, about);
  EXPECT_FALSE(IsWindowVisible(about));
  Click(kSpeedButtonAbout);
  EXPECT_EQ(w.AboutForm()->Handle(), about);
  EXPECT_TRUE(IsWindowVisible(about));
  Escape(Control(kBtnCancel, about));
  EXPECT_FALSE(IsWindowVisible(about));
  // Closing the box starts nothing in the main window.
  EXPECT_EQ(Buttons(), "pSTU");
}

TEST_F(Win32Window, HarvestModeRunsOnceClosesItselfAndWritesTheTicksBackUnchanged) {
  test::WriteBytes(host_ / "trc.ini",
                   "[Site]\r\nRoot=http://127.0.0.1:9\r\n[Setting]\r\ncount=2\r\nChecked0=False\r\n");
  TFormDLL& w = Open(false);
  ASSERT_TRUE(Pump([this] { return quits_ == 1; }, 30s));
  EXPECT_FALSE(IsWindowVisible(w.Handle()));
  EXPECT_EQ(Buttons(), "pstu");
  EXPECT_FALSE(IsWindowVisible(Control(kRunProgress)));
  const std::string log = Log();
  EXPECT_THAT(log, HasSubstr("*** Sorvik DLL ***"));
  EXPECT_THAT(log, HasSubstr("/0000/japa/j_11.htm" + Sj("を失敗")));
  EXPECT_THAT(log, testing::Not(HasSubstr("/0000/japa/j_10.htm")));  // unticked
  EXPECT_THAT(PluginIni(), HasSubstr("Checked0=False"));
  EXPECT_THAT(PluginIni(), HasSubstr("Checked1=True"));
  EXPECT_THAT(PluginIni(), HasSubstr("PageControl1_ActivePage=TabSheet2"));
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
  EXPECT_THAT(path, testing::EndsWith("\\plugin\\..\\trc.ini"));
  EXPECT_EQ(path.find('/'), std::string::npos) << path;
}

TEST_F(Win32Window, ACloseBeforeTheFirstActivationStoresNothingAndStartsNothing) {
  const std::string ini = PluginIni();
  TFormDLL& w = Make(false);
  w.Show();
  // No message handled yet: the first activation is still queued.
  SendMessageW(w.Handle(), WM_CLOSE, 0, 0);
  EXPECT_EQ(quits_, 1);
  // Longer than the window waits before it activates itself.
  Pump([] { return false; }, 500ms);
  EXPECT_FALSE(w.Logic().FActivated);
  EXPECT_FALSE(IsWindowVisible(w.Handle()));
  form_.reset();
  EXPECT_EQ(PluginIni(), ini);
  EXPECT_FALSE(std::filesystem::exists(host_ / "data" / "Quirvo.log"));
  EXPECT_EQ(RegistryText(L"NormPos"), "<none>");
}

// The placement record's normal rectangle is the outer one: a restart puts the window back
// exactly, however often.
TEST_F(Win32Window, ThePlacementSurvivesRestartsWithoutCreeping) {
  Open(true);
  EXPECT_EQ(Where(form_->Handle()), "168,102 368x237");
  SendMessageW(form_->Handle(), WM_CLOSE, 0, 0);
  EXPECT_EQ(RegistryText(L"NormPos"), "168,102,536,339");
  for (int start = 0; start < 2; ++start) {
    Reopen();
    EXPECT_EQ(Where(form_->Handle()), "168,102 368x237") << start;
    SendMessageW(form_->Handle(), WM_CLOSE, 0, 0);
  }
  Reopen();
  SetWindowPos(form_->Handle(), nullptr, 40, 50, 300, 200, SWP_NOZORDER);
  SendMessageW(form_->Handle(), WM_CLOSE, 0, 0);
  EXPECT_EQ(RegistryText(L"NormPos"), "40,50,340,250");
  EXPECT_EQ(RegistryText(L"ShowCmd"), "1");
  Reopen();
  EXPECT_EQ(Where(form_->Handle()), "40,50 300x200");
}

}  // namespace
}  // namespace sorvik::win32
