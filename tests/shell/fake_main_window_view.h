// A window that shows nothing: it keeps what the logic tells it and hands out queued messages.
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "shell/main_window_view.h"

namespace sorvik::test {

class TFakeMainWindowView : public TMainWindowView {
 public:
  // What arrives through the message queue, in order. WaitMessage hands out one at a time, so a
  // test sees the logic test its flags between any two; ProcessMessages hands out all pending.
  std::deque<std::function<void()>> messages;
  // The window's own close handling (the logic's CloseRequested), run by Close.
  std::function<void()> onClose;
  // The logic's ShowPending, run when the showing that ShowLater asked for falls due.
  std::function<void()> onShow;
  // Runs as the placement is saved, e.g. to look at what is stored at that moment, or to throw.
  std::function<void()> onSavePlacement;
  // "SavePlacement", "Close", "Quit", "Repaint", "ShowAbout", "DrawAttention", in the order they happened.
  std::vector<std::string> calls;

  std::string caption = "Sorvik";
  std::string activity;
  std::string status;
  int progressDone = 0;
  int progressTotal = 0;
  std::array<bool, 4> enabled{true, true, true, true};
  std::array<std::string, 4> captions;  // only those the logic set
  // The control with the keyboard focus, by its designed name ("ButtonPause", "PageControl1").
  std::string focus;
  bool listEditable = true;
  std::vector<std::string> memo;
  std::size_t memoRoom = static_cast<std::size_t>(-1);  // lines the memo takes before it throws
  std::vector<std::string> categories;
  std::vector<bool> ticks;
  int page = kSettingsPage;
  bool open = true;
  bool memoFocus = false;
  int categoryFills = 0;
  double waited = 0;
  int closeLaterMs = 0;
  // A ShowLater not yet run, and how many were asked for.
  bool showDue = false;
  int showLaters = 0;

  // The button states as a word: P(lay) S(kip) T(stop) U(pause) in capitals when enabled.
  std::string Buttons() const {
    std::string word = "pstu";
    for (int i = 0; i < 4; ++i)
      if (enabled[i]) word[i] = static_cast<char>(word[i] - 'a' + 'A');
    return word;
  }

  static std::string Name(TRunButton button) {
    return RunButtonControl<const char*>(button, "ButtonPlay", "ButtonSkip", "ButtonStop", "ButtonPause");
  }

  void SetCaption(const std::string& text) override { caption = text; }
  void SetActivity(const std::string& text) override { activity = text; }
  void SetStatusText(const std::string& text) override { status = text; }
  void SetProgress(int done, int total) override {
    progressDone = done;
    progressTotal = total;
  }
  void EnableButton(TRunButton button, bool on) override { enabled[static_cast<int>(button)] = on; }
  bool ButtonEnabled(TRunButton button) const override { return enabled[static_cast<int>(button)]; }
  void SetButtonCaption(TRunButton button, const std::string& text) override {
    captions[static_cast<int>(button)] = text;
  }
  bool ButtonHasFocus(TRunButton button) const override { return focus == Name(button); }
  void FocusButton(TRunButton button) override { focus = Name(button); }
  void FocusPages() override { focus = "PageControl1"; }
  void MemoClear() override { memo.clear(); }
  void MemoAdd(const std::string& line) override {
    if (memo.size() >= memoRoom) throw std::runtime_error("Memo1: no room for another line");
    memo.push_back(line);
  }
  bool MemoHasFocus() const override { return memoFocus; }
  void SetCategories(const std::vector<std::string>& names) override {
    ++categoryFills;
    categories = names;
    ticks.assign(names.size(), true);
  }
  int CategoryCount() const override { return static_cast<int>(ticks.size()); }
  bool CategoryChecked(int index) const override { return ticks.at(static_cast<std::size_t>(index)); }
  void SetCategoryChecked(int index, bool ticked) override { ticks.at(static_cast<std::size_t>(index)) = ticked; }
  void SetCategoriesEditable(bool on) override { listEditable = on; }
  int ActivePage() const override { return page; }
  void ShowPage(int p) override { page = p; }
  void Repaint() override { calls.push_back("Repaint"); }
  void SavePlacement() override {
    calls.push_back("SavePlacement");
    if (onSavePlacement) onSavePlacement();
  }
  void ShowAbout() override { calls.push_back("ShowAbout"); }
  bool IsOpen() const override { return open; }
  void Close() override {
    calls.push_back("Close");
    if (onClose) onClose();
    open = false;
  }
  void Quit() override { calls.push_back("Quit"); }
  void DrawAttention() override { calls.push_back("DrawAttention"); }
  void CloseLater(int milliseconds) override {
    calls.push_back("CloseLater");
    closeLaterMs = milliseconds;
  }
  void ShowLater(int) override {
    showDue = true;
    ++showLaters;
  }
  void CancelShowLater() override { showDue = false; }
  // The message loop's turn to run a showing that is due.
  void RunDueShowing() {
    if (!showDue) return;
    showDue = false;
    if (onShow) onShow();
  }
  void ProcessMessages() override {
    while (!messages.empty()) HandleOne();
  }
  void WaitMessage() override {
    // A real window would sleep here for ever.
    if (messages.empty()) throw std::logic_error("waiting for a message that never comes");
    HandleOne();
  }
  void Wait(double seconds) override {
    waited += seconds;
    ProcessMessages();
    // A wait of a second outlasts the showing's delay.
    RunDueShowing();
  }

 private:
  void HandleOne() {
    std::function<void()> message = std::move(messages.front());
    messages.pop_front();
    message();
  }
};

}  // namespace sorvik::test
