// The About box, filled once from the program's own version information.
#include "shell/qt/about_form.h"

#include <QEvent>
#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include "shell/qt/application.h"
#include "support/desktop/executable_path.h"
#include "support/desktop/open_document.h"
#include "support/text/cp932.h"
#include "support/version/version_info.h"

namespace sorvik {

namespace {

// Places the label at fixed pixels inside its parent, which owns it. No layout manages it, so the
// caller must fit its size to its text.
QLabel* PlacedLabel(QWidget* parent, const char* name, int x, int y, const QString& text = {}) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(name);
  l->move(x, y);
  return l;
}

// Shows the address itself as the text. The label only looks like a link here; the constructor
// gives it its click through a ClickFilter.
QLabel* LinkLabel(QWidget* parent, const char* name, int x, int y, const char* address) {
  QLabel* l = PlacedLabel(parent, name, x, y, QString::fromUtf8(address));
  l->setStyleSheet("color: blue; text-decoration: underline;");
  l->setCursor(Qt::PointingHandCursor);
  l->setToolTip(QString::fromUtf8(kHomePageHint));
  return l;
}

// Left clicks on a label, which has no click signal of its own; as with any link, the other
// buttons do not follow it.
class ClickFilter : public QObject {
 public:
  // The parent owns the filter. With the watched label as parent, the filter lives exactly as long
  // as it is needed.
  ClickFilter(QObject* parent, std::function<void()> onClick) : QObject(parent), onClick_(std::move(onClick)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    // Acts on the release of the button, and returns true so that the label does not handle the
    // same event again.
    if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
      onClick_();
      return true;
    }
    return QObject::eventFilter(watched, e);
  }

 private:
  std::function<void()> onClick_;
};

// The version strings are code page 932 bytes and go through UTF-8 to reach Qt; the constant texts
// are UTF-8 already and do without this.
QString Show(const std::string& cp932) { return QString::fromStdString(Cp932ToUtf8(cp932)); }

}  // namespace

TAboutForm::TAboutForm(QWidget* owner) : QDialog(owner) {
  setObjectName("AboutForm");
  setWindowTitle(QString::fromUtf8(kAboutCaption));
  // Not modal: the main window stays usable, and a run can go on, while the box is open.
  setModal(false);
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFixedSize(334, 204);
  setFont(DesignedFont());

  ImageMain = PlacedLabel(this, "ImageMain", 8, 8);
  ImageMain->resize(64, 64);
  ImageMain->setScaledContents(true);
  ImageSub = PlacedLabel(this, "ImageSub", 232, 16);
  ImageSub->resize(32, 32);
  ImageSub->hide();
  LabelTitle = PlacedLabel(this, "LabelTitle", 80, 8);
  LabelVersion = PlacedLabel(this, "LabelVersion", 80, 32);
  LabelCopyLeft = PlacedLabel(this, "LabelCopyLeft", 80, 56);
  Label2 = PlacedLabel(this, "Label2", 8, 76, QString::fromUtf8(kLatestVersionText));
  Label3 = LinkLabel(this, "Label3", 32, 96, kAuthorHomePage);
  Label1 = PlacedLabel(this, "Label1", 8, 120, QString::fromUtf8(kSupportText));
  Label4 = LinkLabel(this, "Label4", 32, 144, kSupportBoard);
  // Without a layout each label must be fitted to its text by hand. The three whose text comes
  // from the version information are fitted again in FormCreate.
  for (QLabel* l : {LabelTitle, LabelVersion, LabelCopyLeft, Label2, Label3, Label1, Label4}) l->adjustSize();
  BtnCancel = new QPushButton(kAboutOk, this);
  BtnCancel->setObjectName("BtnCancel");
  BtnCancel->setGeometry(127, 169, 75, 25);
  BtnCancel->setDefault(true);
  BtnCancel->setFocus();

  Label3->installEventFilter(new ClickFilter(Label3, [this] { Label3Click(); }));
  Label4->installEventFilter(new ClickFilter(Label4, [this] { Label4Click(); }));
  connect(BtnCancel, &QPushButton::clicked, this, &TAboutForm::BtnCancelClick);

  // Must follow the creation of the labels, which it fills.
  FormCreate();
  // Centred over the main window.
  if (owner) move(owner->geometry().center() - rect().center());
}

void TAboutForm::FormCreate() {
  // The icon drawn at its own size on the hidden surface, then stretched to twice that size.
  QPixmap small(32, 32);
  // A new pixmap holds undefined pixels; without the fill they would show through the icon's
  // transparent parts.
  small.fill(Qt::transparent);
  {
    // The inner block ends the painter before the pixmap is handed to the labels.
    QPainter p(&small);
    QIcon(":/MAINICON.png").paint(&p, 0, 0, 32, 32);
  }
  ImageSub->setPixmap(small);
  ImageMain->setPixmap(small.scaled(64, 64));

  TVersion v;
  GetVersionInfo(ExecutablePath(), v);
  LabelTitle->setText(Show(v.ProductName));
  LabelVersion->setText(QString::fromUtf8(kVersionPrefix) + Show(v.FileVersion));
  LabelCopyLeft->setText(QString::fromUtf8(kAuthorPrefix) + Show(v.LegalCopyright));
  // The texts are known only now; the labels would otherwise keep the size they had before and cut
  // the text off.
  for (QLabel* l : {LabelTitle, LabelVersion, LabelCopyLeft}) l->adjustSize();
}

void TAboutForm::Label3Click() { OpenDocument(kAuthorHomePage); }

void TAboutForm::Label4Click() { OpenDocument(kSupportBoard); }

// Hides the box instead of destroying it, because the main window keeps its pointer and shows the
// same box again.
void TAboutForm::BtnCancelClick() { hide(); }

}  // namespace sorvik
