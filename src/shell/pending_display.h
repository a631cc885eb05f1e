// What a run has asked the window to show and the window has not shown yet: memo, activity line,
// status text and progress, kept so that many updates in a short time cost the window one showing.
#pragma once

#include <string>
#include <vector>

#include "shell/main_window_view.h"

namespace sorvik {

// Every update of a run repaints and lays out part of the window, and a run makes many in a
// burst (an activity text for every category, ticked or not; a memo line and a progress step per
// book; a status text for every piece a download receives). This keeps only what the window would
// end up with and hands it over in one go: a book's memo line and the next book's first status
// texts, which follow it within a millisecond, cost one showing between them.
class TPendingDisplay {
 public:
  void MemoClear();
  void MemoAdd(const std::string& line);
  void SetActivity(const std::string& text);
  void SetStatusText(const std::string& text);
  void SetProgress(int done, int total);

  bool Empty() const { return !memoCleared_ && memoLines_.empty() && !activitySet_ && !statusSet_ && !progressSet_; }

  // Shows what is pending on `display` and forgets it. A line the memo refuses empties the memo and
  // is added again; should the emptied memo refuse it too, that exception leaves here, after the
  // activity line, the status text and the progress have been shown.
  void ShowOn(TRunDisplay& display);

 private:
  bool memoCleared_ = false;
  std::vector<std::string> memoLines_;
  bool activitySet_ = false;
  std::string activity_;
  bool statusSet_ = false;
  std::string status_;
  bool progressSet_ = false;
  int progressDone_ = 0;
  int progressTotal_ = 0;
};

}  // namespace sorvik
