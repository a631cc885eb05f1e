// The main window on Qt: its controls, and the events it forwards to the window logic.
#include "shell/qt/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "shell/qt/about_form.h"
#include "shell/qt/application.h"
#include "shell/qt/plain_scroll_bar_style.h"
#include "shell/window_design.h"
#include "shell/window_texts.h"
#include "support/loop/message_loop.h"
#include "support/text/cp932.h"

// Resources of a static library are registered by hand, outside any namespace.
static void InitShellResources() { Q_INIT_RESOURCE(sorvik); }

namespace sorvik {
namespace {

QString Show(const std::string& cp932) { return QString::fromStdString(Cp932ToUtf8(cp932)); }

QRect ToQRect(const TDesignRect& r) { return {r.X, r.Y, r.Width, r.Height}; }

QPushButton* RunButton(QWidget* parent, const char* name, const char* caption, QStyle::StandardPixmap icon,
                       TRunButton button) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setObjectName(name);
  b->setIcon(parent->style()->standardIcon(icon));
  b->setGeometry(ToQRect(RunButtonPlace(static_cast<int>(button))));
  b->setAutoDefault(false);
  return b;
}

// The check list's tick boxes fit its 12-pixel rows: the style's own, sized for taller rows, would
// lose their frames, and an unticked box would not show at all.
class CheckListStyle : public QProxyStyle {
 public:
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    if (metric == PM_IndicatorWidth || metric == PM_IndicatorHeight) return 10;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};

// The check list's rows are 12 pixels high, as designed, whatever the style would make them.
class FixedRowHeight : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), kCheckListRowHeight};
  }
};

// The activity line: its size the window's layout decides alone. It changes many times a run; a
// size hint that followed the text would make the layout measure the text each time, and a long
// text would widen the whole window. Its text is centred left of the speed buttons, which keep
// their designed places however wide the window grows, and cut with an ellipsis where it would
// reach them.
class ActivityLine : public TElidedLabel {
 public:
  explicit ActivityLine(QWidget* parent) : TElidedLabel(parent) { SetTextEnd(kActivityTextEnd); }
  QSize sizeHint() const override { return {0, fontMetrics().height()}; }
  QSize minimumSizeHint() const override { return {0, 0}; }
};

// The status bar lays itself out anew, and repaints the progress beside it, whenever a widget of
// its own says its size may have changed, as a label does with every text; a download's text
// changes several times a page. The status text therefore lies in a holder without a layout,
// sized by the bar, which such a change of its label does not reach.
class LabelHolder : public QWidget {
 public:
  explicit LabelHolder(QWidget* parent) : QWidget(parent), Label(new TElidedLabel(this)) {}
  TElidedLabel* const Label;

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QWidget::resizeEvent(e);
    Label->setGeometry(rect());
  }
};

QToolButton* SpeedButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon, const TDesignRect& place) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setIcon(parent->style()->standardIcon(icon));
  b->setAutoRaise(true);
  b->setGeometry(ToQRect(place));
  return b;
}

}  // namespace

TFormDLL::TFormDLL(bool settingsMode, QWidget* parent)
    : QWidget(parent),
      logic_(*this, *this, *this, *this, *this, *this, Fetcher, settingsMode),
      Fetcher(logic_, logic_, logic_),
      FormPlacement1(*this, "TFormDLL"),
      FormStorage1(logic_.FormStorage1) {
  InitShellResources();
  setObjectName("FormDLL");
  BuildComponents();
  logic_.FormCreate();
}

TFormDLL::~TFormDLL() { logic_.FormDestroy(); }

void TFormDLL::BuildComponents() {
  setWindowTitle(kFormCaption);
  setWindowIcon(QIcon(":/MAINICON.png"));
  FormPlacement1.SetMinimumOuterSize(QSize(kFormMinimumWidth, kFormMinimumHeight));
  setFont(DesignedFont());
  FormPlacement1.Place(ToQRect(kFormDesignedPlace));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  Panel1 = new ActivityLine(this);
  Panel1->setObjectName("Panel1");
  Panel1->setFixedHeight(kTopStripHeight);
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel1->setAlignment(Qt::AlignCenter);
  SpeedButtonURL = SpeedButton(Panel1, "SpeedButtonURL", QStyle::SP_DirHomeIcon, kSpeedButtonURLPlace);
  SpeedButtonURL->setToolTip(QString::fromUtf8(kHomePageHint));
  SpeedButtonAbout = SpeedButton(Panel1, "SpeedButtonAbout", QStyle::SP_MessageBoxInformation, kSpeedButtonAboutPlace);
  layout->addWidget(Panel1);

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName("PageControl1");
  TabSheet1 = new QWidget;
  TabSheet1->setObjectName("TabSheet1");
  Memo1 = new QPlainTextEdit(TabSheet1);
  Memo1->setObjectName("Memo1");
  Memo1->setReadOnly(true);
  Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  // Nobody undoes a log: the history would only keep a copy of every line added.
  Memo1->setUndoRedoEnabled(false);
  auto* memoBars = new TPlainScrollBarStyle;
  memoBars->setParent(Memo1);
  for (QScrollBar* bar : {Memo1->verticalScrollBar(), Memo1->horizontalScrollBar()}) {
    bar->setStyle(memoBars);
    // It fills all of itself, so a moved handle repaints the bar alone, not the pages beneath.
    bar->setAttribute(Qt::WA_OpaquePaintEvent);
  }
  (new QVBoxLayout(TabSheet1))->addWidget(Memo1);
  TabSheet1->layout()->setContentsMargins(0, 0, 0, 0);
  TabSheet2 = new QWidget;
  TabSheet2->setObjectName("TabSheet2");
  Setting = new QListWidget(TabSheet2);
  Setting->setObjectName("Setting");
  Setting->setItemDelegate(new FixedRowHeight(Setting));
  auto* checkListStyle = new CheckListStyle;
  checkListStyle->setParent(Setting);
  Setting->setStyle(checkListStyle);
  Setting->setUniformItemSizes(true);
  (new QVBoxLayout(TabSheet2))->addWidget(Setting);
  TabSheet2->layout()->setContentsMargins(0, 0, 0, 0);
  PageControl1->addTab(TabSheet1, QString::fromUtf8(kRunPageCaption));
  PageControl1->addTab(TabSheet2, QString::fromUtf8(kSettingsPageCaption));
  PageControl1->setCurrentWidget(TabSheet2);
  layout->addWidget(PageControl1, 1);

  Panel2 = new QWidget(this);
  Panel2->setObjectName("Panel2");
  Panel2->setFixedHeight(kButtonStripHeight);
  ButtonPlay = RunButton(Panel2, "ButtonPlay", kPlayCaption, QStyle::SP_MediaPlay, TRunButton::Play);
  ButtonSkip = RunButton(Panel2, "ButtonSkip", kSkipCaption, QStyle::SP_MediaSkipForward, TRunButton::Skip);
  ButtonStop = RunButton(Panel2, "ButtonStop", kStopCaption, QStyle::SP_MediaStop, TRunButton::Stop);
  ButtonPause = RunButton(Panel2, "ButtonPause", kPauseCaption, QStyle::SP_MediaPause, TRunButton::Pause);
  setTabOrder(ButtonPlay, ButtonSkip);
  setTabOrder(ButtonSkip, ButtonStop);
  setTabOrder(ButtonStop, ButtonPause);
  layout->addWidget(Panel2);

  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName("StatusBar1");
  StatusBar1->setFixedHeight(kStatusBarHeight);
  StatusBar1->setSizeGripEnabled(false);
  auto* statusHolder = new LabelHolder(StatusBar1);
  StatusText = statusHolder->Label;
  StatusText->setObjectName("StatusText");
  StatusBar1->addWidget(statusHolder, 1);
  RunProgress = new QProgressBar(StatusBar1);
  RunProgress->setObjectName("RunProgress");
  RunProgress->setMaximumWidth(kProgressWidth);
  RunProgress->setMaximumHeight(18);
  RunProgress->setFormat("%v / %m");
  RunProgress->hide();
  StatusBar1->addPermanentWidget(RunProgress);
  layout->addWidget(StatusBar1);

  connect(ButtonPlay, &QPushButton::clicked, this, [this] { Forward([this] { logic_.ButtonPlayClick(); }); });
  connect(ButtonPause, &QPushButton::clicked, this, [this] { Forward([this] { logic_.ButtonPauseClick(); }); });
  connect(ButtonSkip, &QPushButton::clicked, this, [this] { Forward([this] { logic_.ButtonSkipClick(); }); });
  connect(ButtonStop, &QPushButton::clicked, this, [this] { Forward([this] { logic_.ButtonStopClick(); }); });
  connect(SpeedButtonURL, &QToolButton::clicked, this, [this] { Forward([this] { logic_.SpeedButtonURLClick(); }); });
  connect(SpeedButtonAbout, &QToolButton::clicked, this,
          [this] { Forward([this] { logic_.SpeedButtonAboutClick(); }); });
  showTimer_ = new QTimer(this);
  showTimer_->setSingleShot(true);
  connect(showTimer_, &QTimer::timeout, this, [this] { Forward([this] { logic_.ShowPending(); }); });
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, [this] { Forward([this] { logic_.EscapePressed(); }); });
}

template <typename F>
void TFormDLL::Forward(F&& handler) {
  logic_.Guarded(std::forward<F>(handler));
}

bool TFormDLL::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) {
    QMetaObject::invokeMethod(
        this, [this] { Forward([this] { logic_.FormActivate(); }); }, Qt::QueuedConnection);
  }
  return QWidget::event(e);
}

void TFormDLL::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (shownOnce_) return;
  shownOnce_ = true;
  // A window that the desktop does not activate (focus-stealing prevention) must still do its
  // job: the first-activation steps then run once the window is up.
  QTimer::singleShot(200, this, [this] { Forward([this] { logic_.FormActivate(); }); });
}

void TFormDLL::closeEvent(QCloseEvent* e) {
  logic_.CloseRequested();
  // Whatever the closing steps met, the window closes.
  e->accept();
}

QPushButton* TFormDLL::Button(TRunButton button) const {
  return RunButtonControl(button, ButtonPlay, ButtonSkip, ButtonStop, ButtonPause);
}

void TFormDLL::SetCaption(const std::string& text) { setWindowTitle(Show(text)); }

void TFormDLL::SetActivity(const std::string& text) { Panel1->SetFullText(Show(text)); }

void TFormDLL::SetStatusText(const std::string& text) { StatusText->SetFullText(Show(text)); }

void TFormDLL::SetProgress(int done, int total) {
  if (total <= 0) {
    RunProgress->hide();
    return;
  }
  RunProgress->setMaximum(total);
  RunProgress->setValue(done);
  RunProgress->show();
}

void TFormDLL::EnableButton(TRunButton button, bool enabled) { Button(button)->setEnabled(enabled); }

bool TFormDLL::ButtonEnabled(TRunButton button) const { return Button(button)->isEnabled(); }

void TFormDLL::SetButtonCaption(TRunButton button, const std::string& caption) {
  Button(button)->setText(Show(caption));
}

bool TFormDLL::ButtonHasFocus(TRunButton button) const { return focusWidget() == Button(button); }

// A widget's setFocus also serves a window that is not active (yet, or any more): it becomes the
// window's focus widget, which takes the keys once the window is activated.
void TFormDLL::FocusButton(TRunButton button) { Button(button)->setFocus(Qt::OtherFocusReason); }

void TFormDLL::FocusPages() { PageControl1->tabBar()->setFocus(Qt::OtherFocusReason); }

void TFormDLL::MemoClear() { Memo1->clear(); }

void TFormDLL::MemoAdd(const std::string& line) { Memo1->appendPlainText(Show(line)); }

bool TFormDLL::MemoHasFocus() const { return focusWidget() == Memo1; }

void TFormDLL::SetCategories(const std::vector<std::string>& names) {
  Setting->clear();
  for (const std::string& name : names) {
    auto* item = new QListWidgetItem(Show(name), Setting);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
  }
}

int TFormDLL::CategoryCount() const { return Setting->count(); }

bool TFormDLL::CategoryChecked(int index) const {
  const QListWidgetItem* item = Setting->item(index);
  return item && item->checkState() == Qt::Checked;
}

void TFormDLL::SetCategoryChecked(int index, bool ticked) {
  if (QListWidgetItem* item = Setting->item(index)) item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

void TFormDLL::SetCategoriesEditable(bool editable) { Setting->setEnabled(editable); }

int TFormDLL::ActivePage() const { return PageControl1->currentIndex(); }

void TFormDLL::ShowPage(int page) { PageControl1->setCurrentIndex(page); }

void TFormDLL::Repaint() { repaint(); }

void TFormDLL::SavePlacement() { FormPlacement1.Save(); }

void TFormDLL::ShowAbout() {
  if (!AboutForm) AboutForm = new TAboutForm(this);
  AboutForm->show();
  AboutForm->raise();
  AboutForm->activateWindow();
}

bool TFormDLL::IsOpen() const { return isVisible(); }

void TFormDLL::Close() { close(); }

void TFormDLL::Quit() {
  if (quit_) {
    quit_();
  } else {
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
  }
}

void TFormDLL::DrawAttention() {
  if (isMinimized()) {
    // Put back as it was before it was minimised, without taking the keyboard from another program.
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    setAttribute(Qt::WA_ShowWithoutActivating, false);
  }
  QApplication::alert(this);
}

void TFormDLL::CloseLater(int milliseconds) {
  QTimer::singleShot(milliseconds, this, [this] {
    if (isVisible()) close();
  });
}

void TFormDLL::ShowLater(int milliseconds) { showTimer_->start(milliseconds); }

void TFormDLL::CancelShowLater() { showTimer_->stop(); }

void TFormDLL::ProcessMessages() { QCoreApplication::processEvents(); }

void TFormDLL::WaitMessage() { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); }

void TFormDLL::Wait(double seconds) { WaitSeconds(seconds); }

}  // namespace sorvik
