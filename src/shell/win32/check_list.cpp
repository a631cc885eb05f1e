// The owner-drawn check list: rows of tick box and text, toggled by a click on the box or by Space.
#include "shell/win32/check_list.h"

#include <commctrl.h>
#include <uxtheme.h>
#include <vssym32.h>

namespace sorvik::win32 {
namespace {

// The tick box: 10 x 10 at the row's left, a pixel from its top; the text starts after it.
constexpr int kBoxLeft = 1;
constexpr int kBoxSize = 10;
constexpr int kTextLeft = 14;

// The tick box in the desktop's visual style where one is active, in the classic flat style
// otherwise.
void DrawTickBox(HWND list, HDC dc, RECT box, bool ticked) {
  if (HTHEME theme = IsAppThemed() ? OpenThemeData(list, L"BUTTON") : nullptr) {
    DrawThemeBackground(theme, dc, BP_CHECKBOX, ticked ? CBS_CHECKEDNORMAL : CBS_UNCHECKEDNORMAL, &box, nullptr);
    CloseThemeData(theme);
    return;
  }
  DrawFrameControl(dc, &box, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_FLAT | (ticked ? DFCS_CHECKED : 0));
}

void Toggle(HWND list, int index) {
  if (index < 0 || index >= static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0))) return;
  const LRESULT ticked = SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(index), 0);
  SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(index), ticked ? 0 : 1);
  RECT row;
  if (SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&row)) != LB_ERR) {
    InvalidateRect(list, &row, FALSE);
  }
}

LRESULT CALLBACK CheckListProc(HWND list, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      const LRESULT done = DefSubclassProc(list, msg, wp, lp);
      const int x = static_cast<short>(LOWORD(lp));
      const LRESULT hit = SendMessageW(list, LB_ITEMFROMPOINT, 0, lp);
      // The high word says the point lies outside every row.
      if (x < kTextLeft && HIWORD(hit) == 0) Toggle(list, LOWORD(hit));
      return done;
    }
    case WM_CHAR:
      if (wp == L' ') {
        Toggle(list, static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0)));
        return 0;
      }
      break;
    case WM_NCDESTROY:
      RemoveWindowSubclass(list, CheckListProc, 2);
      break;
    default:
      break;
  }
  return DefSubclassProc(list, msg, wp, lp);
}

}  // namespace

void TCheckList::Create(HWND parent, RECT place, int id, HFONT font) {
  list_ = CreateWindowExW(
      WS_EX_CLIENTEDGE, L"LISTBOX", L"",
      WS_CHILD | WS_TABSTOP | WS_VSCROLL | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
      place.left, place.top, place.right - place.left, place.bottom - place.top, parent,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  if (!list_) return;
  SendMessageW(list_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  SendMessageW(list_, LB_SETITEMHEIGHT, 0, kItemHeight);
  SetWindowSubclass(list_, CheckListProc, 2, 0);
}

void TCheckList::SetItems(const std::vector<std::wstring>& names) {
  SendMessageW(list_, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list_, LB_RESETCONTENT, 0, 0);
  for (const std::wstring& name : names) {
    const LRESULT at = SendMessageW(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    if (at >= 0) SendMessageW(list_, LB_SETITEMDATA, static_cast<WPARAM>(at), 1);
  }
  SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list_, nullptr, TRUE);
}

int TCheckList::Count() const { return static_cast<int>(SendMessageW(list_, LB_GETCOUNT, 0, 0)); }

bool TCheckList::Checked(int index) const {
  if (index < 0 || index >= Count()) return false;
  return SendMessageW(list_, LB_GETITEMDATA, static_cast<WPARAM>(index), 0) == 1;
}

void TCheckList::SetChecked(int index, bool ticked) {
  if (index < 0 || index >= Count() || Checked(index) == ticked) return;
  Toggle(list_, index);
}

void TCheckList::Measure(MEASUREITEMSTRUCT& item) { item.itemHeight = kItemHeight; }

void TCheckList::Draw(const DRAWITEMSTRUCT& item) {
  HDC dc = item.hDC;
  RECT row = item.rcItem;
  if (item.itemID == static_cast<UINT>(-1)) {
    // An empty list with the focus shows only the focus frame.
    if (item.itemState & ODS_FOCUS) DrawFocusRect(dc, &row);
    return;
  }
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  FillRect(dc, &row, GetSysColorBrush(COLOR_WINDOW));

  DrawTickBox(item.hwndItem, dc,
              RECT{row.left + kBoxLeft, row.top + 1, row.left + kBoxLeft + kBoxSize, row.top + 1 + kBoxSize},
              item.itemData == 1);

  RECT text = row;
  text.left += kTextLeft - 1;
  if (selected) FillRect(dc, &text, GetSysColorBrush(COLOR_HIGHLIGHT));
  const int length = static_cast<int>(SendMessageW(item.hwndItem, LB_GETTEXTLEN, item.itemID, 0));
  if (length > 0) {
    std::wstring name(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(item.hwndItem, LB_GETTEXT, item.itemID, reinterpret_cast<LPARAM>(name.data()));
    name.resize(static_cast<std::size_t>(length));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    // The focus frame takes the row's outer pixels; the text stays inside them, so the frame
    // never runs through it.
    RECT inner{text.left + 2, text.top + 1, text.right - 1, text.bottom - 1};
    DrawTextW(dc, name.c_str(), length, &inner, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  if (item.itemState & ODS_FOCUS) DrawFocusRect(dc, &text);
}

}  // namespace sorvik::win32
