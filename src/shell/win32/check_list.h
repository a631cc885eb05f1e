// Setting, the check list of the categories: an owner-drawn list box with a tick box on each row.
#pragma once

#include "support/platform/win32/windows_api.h"

#include <string>
#include <vector>

#include "shell/window_design.h"

namespace sorvik::win32 {

// Rows are 12 pixels high, as designed. A left click on a row's tick box, or Space, ticks or
// unticks it; a click on its text only selects it. The tick is the row's item data.
class TCheckList {
 public:
  static constexpr int kItemHeight = kCheckListRowHeight;

  void Create(HWND parent, RECT place, int id, HFONT font);
  HWND Handle() const { return list_; }

  // Replaces the rows by `names`, every one ticked.
  void SetItems(const std::vector<std::wstring>& names);
  int Count() const;
  bool Checked(int index) const;
  void SetChecked(int index, bool ticked);

  // The parent's WM_MEASUREITEM and WM_DRAWITEM for the list.
  static void Measure(MEASUREITEMSTRUCT& item);
  static void Draw(const DRAWITEMSTRUCT& item);

 private:
  HWND list_ = nullptr;
};

}  // namespace sorvik::win32
