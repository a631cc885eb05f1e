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

void TPendingDisplay::SetStatusText(const std::string& text) {
  statusSet_ = true;
  status_ = text;
}

void TPendingDisplay::SetProgress(int done, int total) {
  progressSet_ = true;
  progressDone_ = done;
  progressTotal_ = total;
}

void TPendingDisplay::ShowOn(TRunDisplay& display) {
  // Taken out first: whatever the view throws, nothing is shown twice.
  TPendingDisplay shown = std::move(*this);
  *this = TPendingDisplay();
  std::exception_ptr refused;
  if (shown.memoCleared_) display.MemoClear();
  for (const std::string& line : shown.memoLines_) {
    try {
      display.MemoAdd(line);
    } catch (...) {
      display.MemoClear();
      try {
        display.MemoAdd(line);
      } catch (...) {
        refused = std::current_exception();
        break;
      }
    }
  }
  if (shown.activitySet_) display.SetActivity(shown.activity_);
  if (shown.statusSet_) display.SetStatusText(shown.status_);
  if (shown.progressSet_) display.SetProgress(shown.progressDone_, shown.progressTotal_);
  if (refused) std::rethrow_exception(refused);
}

}  // namespace sorvik
