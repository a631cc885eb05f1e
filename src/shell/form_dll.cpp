// The main window: its components, the first activation, closing, and what the run sees of it.
#include "shell/form_dll.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

#include "books/categories.h"
#include "harvest/run_driver.h"
#include "harvest/site_address.h"
#include "shell/about_form.h"
#include "shell/category_selection.h"
#include "support/cp932.h"
#include "support/executable_path.h"
#include "support/fixed_text.h"
#include "support/host_settings.h"
#include "support/jtrim.h"
#include "support/open_document.h"
#include "support/wait.h"

// Resources of a static library are registered by hand, outside any namespace.
static void InitShellResources() { Q_INIT_RESOURCE(sorvik); }

namespace sorvik {
namespace {

// ButtonSkipClick appends this to the activity line and searches for it first, so pressing Skip
// twice adds it once.
const JText kSkipMark{"スキップ..."};
const JText kSkipLog{"スキップボタン押下"};
const JText kStopLog{"停止ボタン押下"};

// Text reaches the window as CP932 bytes and is converted here only for display. activity_ and
// status_ keep the unconverted bytes.
QString Show(const std::string& cp932) { return QString::fromStdString(Cp932ToUtf8(cp932)); }

QPushButton* RunButton(QWidget* parent, const char* name, const char* caption, QStyle::StandardPixmap icon, int x) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setObjectName(name);
  b->setIcon(parent->style()->standardIcon(icon));
  b->setGeometry(x, 1, 81, 25);
  b->setAutoDefault(false);
  return b;
}

QToolButton* SpeedButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon, int x) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setIcon(parent->style()->standardIcon(icon));
  b->setAutoRaise(true);
  b->setGeometry(x, 8, 23, 22);
  return b;
}

}  // namespace

// Members are initialised in the header's order, not in the order written here. Fetcher must stay
// declared before HttpCli1 and Timer1, which are references into it, and PageControl1 is created
// early because FormStorage1 needs it before the body runs.
TFormDLL::TFormDLL(bool settingsMode, QWidget* parent)
    : QWidget(parent),
      Fetcher(*this),
      HttpCli1(*Fetcher.HttpCli1),
      Timer1(*Fetcher.Timer1),
      FormPlacement1(*this, "TFormDLL"),
      FormStorage1(*(PageControl1 = new QTabWidget), "../trc.ini"),
      settingsMode_(settingsMode) {
  InitShellResources();
  setObjectName("FormDLL");
  BuildComponents();
}

TFormDLL::~TFormDLL() {
  // A window destroyed without a close request still keeps its placement and page.
  if (!FormPlacement1.Saved()) {
    // An exception leaving a destructor would end the program, so a failure is dropped. The two
    // stores have separate try blocks so that one failing does not cost the other its save.
    try {
      FormPlacement1.Save();
    } catch (...) {
    }
  }
  // TFormStorage marks itself saved before it writes, so a page write that already failed at close
  // is not repeated here.
  if (!FormStorage1.Saved()) {
    try {
      FormStorage1.Save();
    } catch (...) {
    }
  }
  // LogFile1 writes its end line as it is destroyed.
}

void TFormDLL::BuildComponents() {
  setWindowTitle("Sorvik");
  setWindowIcon(QIcon(":/MAINICON"));
  setMinimumSize(250, 150);
  QFont font(QString::fromUtf8("ＭＳ Ｐゴシック"));
  font.setPointSize(9);
  setFont(font);
  resize(368, 237);
  move(168, 102);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  Panel1 = new QLabel(this);
  Panel1->setObjectName("Panel1");
  Panel1->setFixedHeight(41);
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel1->setAlignment(Qt::AlignCenter);
  // The two speed buttons sit at fixed places on the panel, outside any layout: this one spans 304
  // to 327 and the next starts at 328.
  SpeedButtonURL = SpeedButton(Panel1, "SpeedButtonURL", QStyle::SP_DirHomeIcon, 304);
  SpeedButtonURL->setToolTip(QString::fromUtf8("ホームページを開く"));
  SpeedButtonAbout = SpeedButton(Panel1, "SpeedButtonAbout", QStyle::SP_MessageBoxInformation, 328);
  layout->addWidget(Panel1);

  PageControl1->setParent(this);
  PageControl1->setObjectName("PageControl1");
  TabSheet1 = new QWidget;
  TabSheet1->setObjectName("TabSheet1");
  Memo1 = new QPlainTextEdit(TabSheet1);
  Memo1->setObjectName("Memo1");
  Memo1->setReadOnly(true);
  Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  (new QVBoxLayout(TabSheet1))->addWidget(Memo1);
  TabSheet1->layout()->setContentsMargins(0, 0, 0, 0);
  TabSheet2 = new QWidget;
  TabSheet2->setObjectName("TabSheet2");
  Setting = new QListWidget(TabSheet2);
  Setting->setObjectName("Setting");
  (new QVBoxLayout(TabSheet2))->addWidget(Setting);
  TabSheet2->layout()->setContentsMargins(0, 0, 0, 0);
  PageControl1->addTab(TabSheet1, QString::fromUtf8("動作状況"));
  PageControl1->addTab(TabSheet2, QString::fromUtf8("設定"));
  PageControl1->setCurrentWidget(TabSheet2);
  // Only the pages stretch. The other three rows are fixed at 41, 26 and 24 pixels, so at the
  // designed height of 237 the pages get 146.
  layout->addWidget(PageControl1, 1);

  Panel2 = new QWidget(this);
  Panel2->setObjectName("Panel2");
  Panel2->setFixedHeight(26);
  ButtonPlay = RunButton(Panel2, "ButtonPlay", "再開", QStyle::SP_MediaPlay, 8);
  ButtonSkip = RunButton(Panel2, "ButtonSkip", "スキップ", QStyle::SP_MediaSkipForward, 97);
  ButtonStop = RunButton(Panel2, "ButtonStop", "停止", QStyle::SP_MediaStop, 184);
  ButtonPause = RunButton(Panel2, "ButtonPause", "一時停止", QStyle::SP_MediaPause, 272);
  // Play only ends a pause, so it stays disabled until ButtonPauseClick enables it.
  ButtonPlay->setEnabled(false);
  setTabOrder(ButtonPlay, ButtonSkip);
  setTabOrder(ButtonSkip, ButtonStop);
  setTabOrder(ButtonStop, ButtonPause);
  layout->addWidget(Panel2);

  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName("StatusBar1");
  StatusBar1->setFixedHeight(24);
  StatusBar1->setSizeGripEnabled(false);
  StatusText = new QLabel(StatusBar1);
  StatusText->setObjectName("StatusText");
  StatusBar1->addWidget(StatusText, 1);
  RunProgress = new QProgressBar(StatusBar1);
  RunProgress->setObjectName("RunProgress");
  RunProgress->setMaximumWidth(120);
  RunProgress->setMaximumHeight(18);
  RunProgress->setFormat("%v / %m");
  RunProgress->hide();
  StatusBar1->addPermanentWidget(RunProgress);
  layout->addWidget(StatusBar1);

  // Handlers are connected through Guarded because an exception must not travel out through Qt's
  // event dispatch.
  connect(ButtonPlay, &QPushButton::clicked, this, [this] { Guarded([this] { ButtonPlayClick(); }); });
  connect(ButtonPause, &QPushButton::clicked, this, [this] { Guarded([this] { ButtonPauseClick(); }); });
  connect(ButtonSkip, &QPushButton::clicked, this, [this] { Guarded([this] { ButtonSkipClick(); }); });
  connect(ButtonStop, &QPushButton::clicked, this, [this] { Guarded([this] { ButtonStopClick(); }); });
  connect(SpeedButtonURL, &QToolButton::clicked, this, [this] { Guarded([this] { SpeedButtonURLClick(); }); });
  connect(SpeedButtonAbout, &QToolButton::clicked, this, [this] { Guarded([this] { SpeedButtonAboutClick(); }); });
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, [this] { Guarded([this] { EscapePressed(); }); });
}

template <typename F>
void TFormDLL::Guarded(F&& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    AppException(e.what());
  } catch (...) {
    AppException("Unknown error");
  }
}

void TFormDLL::AppException(const std::string& message) {
  SetStatusText(message);
  try {
    LogFile1.WriteLog(message, true);
  } catch (...) {
    // The status bar already shows the message; a log that cannot take the line must not make
    // the report itself fail.
  }
}

bool TFormDLL::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate && !FActivated) {
    // Queued, so that the activation event is finished before FormActivate starts, which in
    // harvest mode does not return until the run is over. Several calls may be queued before the
    // first one runs; FormActivate lets only one through.
    QMetaObject::invokeMethod(
        this, [this] { Guarded([this] { FormActivate(); }); }, Qt::QueuedConnection);
  }
  return QWidget::event(e);
}

void TFormDLL::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (shownOnce_) return;
  shownOnce_ = true;
  // A window that the desktop does not activate (focus-stealing prevention) must still do its
  // job: the first-activation steps then run once the window is up.
  QTimer::singleShot(200, this, [this] { Guarded([this] { FormActivate(); }); });
}

// Prepares the data folder, log, category ticks and proxy, in that order, and then runs the
// harvest inside this call. Settings mode stops before the run and leaves the window open.
void TFormDLL::FormActivate() {
  if (FActivated) return;
  // Set before any other work: the run processes events, so the timer from showEvent or another
  // activation can call this method again while it is still active.
  FActivated = true;

  FDataDir = ReadHostSetting("DataDir_Text");
  // The fallback is plain concatenation, so ExecutableDir() has to end in a separator: "/opt/app/"
  // gives "/opt/app/..", but "/opt/app" would give "/opt/app..".
  if (FDataDir.empty()) FDataDir = ExecutableDir() + "..";
  // Drops one trailing slash so that joined paths have a single one: "/data/" becomes "/data" and
  // the log "/data/Quirvo.log".
  if (!FDataDir.empty() && FDataDir.back() == '/') FDataDir.pop_back();

  LogFile1.LogFileName = FDataDir + "/Quirvo.log";
  LogFile1.SetActive(true);

  Setting->clear();
  // Rows are added in the order of CategoryNames, so a row number is also the category index that
  // CategoryChecked takes. Each starts ticked before the stored selection is loaded over it.
  for (const JText& name : CategoryNames) {
    auto* item = new QListWidgetItem(Show(name.str()), Setting);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
  }
  LoadCategorySelection();

  // Only the exact text "True" turns the proxy on. Any other value, or none, sets an empty server
  // and port.
  if (ReadHostSetting("UseProxy_Checked") == "True") {
    Fetcher.SetProxy(std::string(TrimControls(ReadHostSetting("ProxyServer_Text"))),
                     std::string(TrimControls(ReadHostSetting("ProxyPort_Text"))));
  } else {
    Fetcher.SetProxy("", "");
  }
  // Paints at once, because the run below starts without first going back to the event loop.
  repaint();

  if (settingsMode_) {
    PageControl1->setCurrentIndex(1);
    setWindowTitle(QString::fromUtf8("Sorvik設定"));
    return;
  }
  running_ = true;
  try {
    ExecuteRun(*this);
  } catch (...) {
    // Cleared before closing, since QuitWhenIdle does nothing while running_ is set. The rethrown
    // exception then reaches Guarded, which reports it after the window has been told to close.
    running_ = false;
    CloseAfterRun();
    throw;
  }
  running_ = false;
  CloseAfterRun();
}

// A close during the run could not quit, because running_ was still set. Repeating the closing
// steps reaches QuitWhenIdle again with the flag cleared.
void TFormDLL::CloseAfterRun() {
  if (isVisible()) {
    close();
  } else {
    // Closed by the user during the run: the closing steps run a second time now it has unwound.
    RunClosingSteps();
  }
}

// The close is accepted even in the middle of a run. The window disappears first, and the run then
// unwinds on the stop request that FormClose makes.
void TFormDLL::closeEvent(QCloseEvent* e) {
  RunClosingSteps();
  e->accept();
}

void TFormDLL::RunClosingSteps() {
  closing_ = true;
  // Each store reports its own failure; none of them may keep the window from closing.
  Guarded([this] { FormPlacement1.Save(); });
  Guarded([this] { FormStorage1.Save(); });
  Guarded([this] { FormClose(); });
  QuitWhenIdle();
}

// The stop request and the abort come before the ticks are saved, so a failing save cannot leave
// the run going.
void TFormDLL::FormClose() {
  FStopRequested = true;
  Fetcher.Abort();
  Fetcher.DisableTimer();
  SaveCategorySelection();
}

void TFormDLL::QuitWhenIdle() {
  // Quitting ends every nested event loop of the thread at once, so it waits until no run and
  // no pause wait is inside one; each of them calls back here as it unwinds.
  if (running_ || pausing_) return;
  if (quit_) {
    quit_();
  } else {
    // The zero timer lets the current handler return to the event loop before the application
    // quits.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
  }
}

// The namespace must be spelled out, because the member of the same name hides the free function.
void TFormDLL::LoadCategorySelection() { sorvik::LoadCategorySelection(*Setting, FormStorage1.IniFileName()); }

void TFormDLL::SaveCategorySelection() { sorvik::SaveCategorySelection(*Setting, FormStorage1.IniFileName()); }

// This runs inside the wait loop of ButtonPauseClick. Clearing the flag lets that loop end, and
// the code after it resets the buttons.
void TFormDLL::ButtonPlayClick() { FPaused = false; }

// Holds the run by not returning: the click is handled while the run processes events, so the run
// cannot go on until this loop ends. Play, Skip, Stop and closing the window each end it through
// one of the tested flags.
void TFormDLL::ButtonPauseClick() {
  FPaused = true;
  ButtonPlay->setEnabled(true);
  ButtonPause->setEnabled(false);
  pausing_ = true;
  // Blocks until the next event instead of spinning; the flags are tested before each one.
  while (FPaused && !FStopRequested && !FSkipRequested) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  pausing_ = false;
  ButtonPlay->setEnabled(false);
  ButtonPause->setEnabled(true);
  // A close during the pause found pausing_ set and did not quit, so it is tried again here. If a
  // run is still underneath, running_ blocks this try too and CloseAfterRun makes the last one.
  if (closing_) QuitWhenIdle();
}

// The flag is set before the abort, so the run already finds the request when the interrupted
// download returns.
void TFormDLL::ButtonSkipClick() {
  FSkipRequested = true;
  Fetcher.Abort();
  if (activity_.find(kSkipMark.str()) == std::string::npos) SetActivity(activity_ + kSkipMark.str());
  LogFile1.WriteLog(kSkipLog, false);
}

void TFormDLL::ButtonStopClick() {
  FStopRequested = true;
  Fetcher.Abort();
  ButtonPlay->setEnabled(false);
  ButtonStop->setEnabled(false);
  ButtonSkip->setEnabled(false);
  ButtonPause->setEnabled(false);
  LogFile1.WriteLog(kStopLog, false);
}

// Esc is left alone while the memo has the focus. Otherwise it presses Stop, or Skip if only Stop
// is disabled; click() goes through the guarded connections like a mouse click.
void TFormDLL::EscapePressed() {
  if (focusWidget() == Memo1) return;
  if (ButtonStop->isEnabled()) {
    ButtonStop->click();
  } else if (ButtonSkip->isEnabled()) {
    ButtonSkip->click();
  }
}

void TFormDLL::SpeedButtonURLClick() { OpenDocument(HomePageUrl(SiteRoot())); }

void TFormDLL::SpeedButtonAboutClick() {
  // Created on first use and kept. As a child of this window it is destroyed with it, so about_
  // needs no delete.
  if (!about_) about_ = new TAboutForm(this);
  about_->show();
  about_->raise();
  about_->activateWindow();
}

void TFormDLL::ClearRunRequests() {
  FStopRequested = false;
  FSkipRequested = false;
}

int TFormDLL::DownloadFile(const std::string& url, const std::string& fileName) {
  return Fetcher.DownloadFile(url, fileName);
}

// During a run, button clicks, repaints and close requests are handled inside calls like this one,
// so the request flags can change across it.
void TFormDLL::ProcessMessages() { QCoreApplication::processEvents(); }

void TFormDLL::Wait(double seconds) { WaitSeconds(seconds); }

void TFormDLL::MemoClear() { Memo1->clear(); }

void TFormDLL::MemoAdd(const std::string& line) { Memo1->appendPlainText(Show(line)); }

void TFormDLL::SetActivity(const std::string& text) {
  activity_ = text;
  Panel1->setText(Show(text));
}

void TFormDLL::SetStatusText(const std::string& text) {
  status_ = text;
  StatusText->setText(Show(text));
}

// QListWidget returns null for an index outside the list, which counts as not ticked.
bool TFormDLL::CategoryChecked(int index) const {
  const QListWidgetItem* item = Setting->item(index);
  return item && item->checkState() == Qt::Checked;
}

void TFormDLL::WriteLog(const std::string& text, bool error) { LogFile1.WriteLog(text, error); }

std::string TFormDLL::ReadHostSetting(const std::string& key) { return sorvik::ReadHostSetting(key); }

std::string TFormDLL::ExecutableDir() const { return executableDir_.empty() ? ExecutableFolder() : executableDir_; }

void TFormDLL::DisableRunButtons() {
  ButtonPlay->setEnabled(false);
  ButtonStop->setEnabled(false);
  ButtonSkip->setEnabled(false);
  ButtonPause->setEnabled(false);
}

void TFormDLL::SetProgress(int done, int total) {
  // A total of zero must not reach the bar: with both ends of its range at 0, QProgressBar shows a
  // busy animation instead of a count.
  if (total <= 0) {
    RunProgress->hide();
    return;
  }
  // The maximum goes first because QProgressBar ignores a value outside its range. With an old
  // maximum of 3, setting 5 of 12 the other way round would lose the 5.
  RunProgress->setMaximum(total);
  RunProgress->setValue(done);
  RunProgress->show();
}

}  // namespace sorvik
