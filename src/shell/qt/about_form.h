// The About box: the program's icon, name, version and author, and two links.
#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;

namespace sorvik {

// The author's home page (where the latest version is) and the support board.
extern const char* const kAuthorHomePage;
extern const char* const kSupportBoard;

// Its controls carry their designed names as object names.
class TAboutForm : public QDialog {
 public:
  explicit TAboutForm(QWidget* owner);

 private:
  void FormCreate();
  void Label3Click();
  void Label4Click();
  void BtnCancelClick();

  QLabel* ImageMain;
  QLabel* ImageSub;
  QLabel* LabelTitle;
  QLabel* LabelVersion;
  QLabel* LabelCopyLeft;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label1;
  QLabel* Label4;
  QPushButton* BtnCancel;
};

}  // namespace sorvik
