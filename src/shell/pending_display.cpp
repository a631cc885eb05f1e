// The window's updates held back and shown together.
#include "shell/pending_display.h"

#include <exception>
#include <utility>

namespace sorvik {

void TPendingDisplay::MemoClear() {
  // The lines before a clear would never be seen.
  memoCleared_ = true;
  memoLines_.clear();
}

void TPendingDisplay::MemoAdd(const std::string& line) { memoLines_.push_back(line); }

void TPendingDisplay::SetActivity(const std::string& text) {
  activitySet_ = true;
  activity_ = text;
}

void TPendingDisplay::SetProgress(int done, int total) {
  progressSet_ = true;
  progressDone_ = done;
  progressTotal_ = total;
}

void TPendingDisplay::ShowOn(TMainWindowView& view) {
  // Taken out first: whatever the view throws, nothing is shown twice.
  TPendingDisplay shown = std::move(*this);
  *this = TPendingDisplay();
  std::exception_ptr refused;
  if (shown.memoCleared_) view.MemoClear();
  for (const std::string& line : shown.memoLines_) {
    try {
      view.MemoAdd(line);
    } catch (...) {
      view.MemoClear();
      try {
        view.MemoAdd(line);
      } catch (...) {
        refused = std::current_exception();
        break;
      }
    }
  }
  if (shown.activitySet_) view.SetActivity(shown.activity_);
  if (shown.progressSet_) view.SetProgress(shown.progressDone_, shown.progressTotal_);
  if (refused) std::rethrow_exception(refused);
}

}  // namespace sorvik
