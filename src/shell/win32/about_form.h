// The About box on Windows: the program's icon, name, version and author, and two links.
#pragma once

#include <functional>
#include <string>

#include "shell/win32/controls.h"
#include "support/platform/win32/windows_api.h"

namespace sorvik::win32 {

// Modeless, owned by the main window, made once and then only shown and hidden. Its controls
// carry the ids of control_ids.h.
class TAboutForm {
 public:
  // Made hidden, filled (FormCreate), centred over `owner`. `openDocument` opens the links.
  TAboutForm(HWND owner, std::function<void(const std::string&)> openDocument);
  ~TAboutForm();
  TAboutForm(const TAboutForm&) = delete;
  TAboutForm& operator=(const TAboutForm&) = delete;

  HWND Handle() const { return window_; }
  // Shows the box and brings it to the front, its OK button focused.
  void Show();

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp);
  void BuildComponents();
  void FormCreate();
  void FitBoxToLabels();
  void Label3Click();
  void Label4Click();
  void BtnCancelClick();
  bool IsLink(HWND control) const { return control && (control == Label3 || control == Label4); }

  std::function<void(const std::string&)> openDocument_;
  TFont font_;
  TFont linkFont_{true};
  HWND window_ = nullptr;
  HWND ImageMain = nullptr;
  HWND ImageSub = nullptr;  // the hidden surface the icon is drawn on at its own size
  HWND LabelTitle = nullptr;
  HWND LabelVersion = nullptr;
  HWND LabelCopyLeft = nullptr;
  HWND Label2 = nullptr;
  HWND Label3 = nullptr;
  HWND Label1 = nullptr;
  HWND Label4 = nullptr;
  HWND BtnCancel = nullptr;
  HWND Hints = nullptr;
  HBITMAP subPicture_ = nullptr;
  HBITMAP mainPicture_ = nullptr;
};

}  // namespace sorvik::win32
