// The main window, pressed through its real buttons: run controls, Esc, About, the hook, closing.
#include "shell/qt/form_dll.h"

#include <gmock/gmock.h>

#include <QDesktopServices>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "fixture_server_process.h"
#include "shell/qt/about_form.h"
#include "support/cp932.h"
#include "test_env.h"

// Readable rectangles and sizes in failures.
inline void PrintTo(const QRect& r, std::ostream* os) {
  *os << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}
inline void PrintTo(const QSize& s, std::ostream* os) { *os << s.width() << "x" << s.height(); }

namespace sorvik {
namespace {

using test::Sj;
using testing::HasSubstr;

// A host folder as a user has it, the plug-in's folder current, and a window in it.
class MainWindow : public testing::Test {
 protected:
  void SetUp() override {
    host_ = test::MakeHostLayout("host");
    test::WriteBytes(host_ / "Quirvo.ini", "[TSetup]\r\nDataDir_Text=" + (host_ / "data").string() + "/\r\n");
    // Nothing listens on port 9: a run there fails each fetch at once.
    test::WriteBytes(host_ / "trc.ini", "[Site]\r\nRoot=http://127.0.0.1:9\r\n");
  }
  void TearDown() override { form_.reset(); }

  TFormDLL& Open(bool settingsMode) {
    form_ = std::make_unique<TFormDLL>(settingsMode);
    form_->SetQuitHandler([this] { ++quits_; });
    form_->SetExecutableDir((host_ / "plugin").string() + "/");
    form_->FormPlacement1.Restore();
    form_->FormStorage1.Restore();
    form_->show();
    EXPECT_TRUE(QTest::qWaitFor([this] { return form_->Logic().FActivated; }, 5000));
    return *form_;
  }
  // A control of the window, by its designed name.
  template <typename W>
  W* Find(const char* name) const {
    W* widget = form_->findChild<W*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  std::string Log() const { return test::ReadBytes(host_ / "data" / "Quirvo.log"); }
  std::string PluginIni() const { return test::ReadBytes(host_ / "trc.ini"); }
  // The button states as a word: P(lay) S(kip) T(stop) U(pause) in capitals when enabled.
  std::string Buttons() const {
    std::string s;
    s += Find<QPushButton>("ButtonPlay")->isEnabled() ? 'P' : 'p';
    s += Find<QPushButton>("ButtonSkip")->isEnabled() ? 'S' : 's';
    s += Find<QPushButton>("ButtonStop")->isEnabled() ? 'T' : 't';
    s += Find<QPushButton>("ButtonPause")->isEnabled() ? 'U' : 'u';
    return s;
  }
  // Presses Pause; while its wait runs, `during` runs from the event loop.
  void PauseWhile(std::function<void()> during) {
    QTimer::singleShot(0, form_.get(), [this, during] {
      pausedButtons_ = Buttons();
      during();
    });
    Find<QPushButton>("ButtonPause")->click();
  }

  std::filesystem::path host_;
  std::unique_ptr<TFormDLL> form_;
  int quits_ = 0;
  std::string pausedButtons_;
};

TEST_F(MainWindow, SettingsModeShowsTheTicksPageAllTickedOnFirstStart) {
  TFormDLL& w = Open(true);
  EXPECT_EQ(w.windowTitle(), QString::fromUtf8("Sorvik設定"));
  EXPECT_EQ(Find<QTabWidget>("PageControl1")->currentWidget()->objectName(), "TabSheet2");
  auto* list = Find<QListWidget>("Setting");
  ASSERT_EQ(list->count(), 40);
  EXPECT_EQ(list->item(32)->text(), QString::fromUtf8("小説"));
  for (int i = 0; i < 40; ++i) EXPECT_TRUE(w.Logic().CategoryChecked(i)) << i;
  EXPECT_EQ(Buttons(), "pSTU");
  EXPECT_EQ(w.Logic().FDataDir, (host_ / "data").string());
  EXPECT_THAT(Log(), HasSubstr("--- START ---"));
}

TEST_F(MainWindow, StopDuringAPauseEndsItAndLeavesOnlyPauseEnabled) {
  Open(true);
  PauseWhile([this] { Find<QPushButton>("ButtonStop")->click(); });
  EXPECT_EQ(pausedButtons_, "PSTu");
  EXPECT_EQ(Buttons(), "pstU");
  EXPECT_THAT(Log(), HasSubstr(Sj("停止ボタン押下")));
  // The stop is still pending, so a new pause ends at once.
  Find<QPushButton>("ButtonPause")->click();
  EXPECT_EQ(Buttons(), "pstU");
}

TEST_F(MainWindow, PlayEndsAPause) {
  Open(true);
  PauseWhile([this] { Find<QPushButton>("ButtonPlay")->click(); });
  EXPECT_FALSE(form_->Logic().FPaused);
  EXPECT_EQ(Buttons(), "pSTU");
}

TEST_F(MainWindow, SkipDuringAPauseEndsItAndSkipStaysEnabled) {
  Open(true);
  PauseWhile([this] { Find<QPushButton>("ButtonSkip")->click(); });
  EXPECT_EQ(Buttons(), "pSTU");
  EXPECT_TRUE(form_->Logic().FPaused);        // ended by the skip, not by Play
  Find<QPushButton>("ButtonPause")->click();  // a skip is pending: returns at once
  EXPECT_EQ(Buttons(), "pSTU");
}

TEST_F(MainWindow, SkipTwiceMarksTheActivityLineOnceAndLogsTwice) {
  Open(true);
  form_->Logic().SetActivity(Sj("小説ダウンロード中..."));
  Find<QPushButton>("ButtonSkip")->click();
  Find<QPushButton>("ButtonSkip")->click();
  EXPECT_EQ(form_->Logic().Activity(), Sj("小説ダウンロード中...スキップ..."));
  const std::string log = Log();
  const std::string line = Sj("スキップボタン押下") + "\r\n";
  EXPECT_EQ(log.find(line), log.rfind(line) - line.size());
}

TEST_F(MainWindow, EscapeClicksStopThenSkipButNotFromTheMemo) {
  Open(true);
  Find<QPlainTextEdit>("Memo1")->setFocus();
  QTest::keyClick(Find<QPlainTextEdit>("Memo1"), Qt::Key_Escape);
  EXPECT_EQ(Buttons(), "pSTU");
  Find<QListWidget>("Setting")->setFocus();
  QTest::keyClick(Find<QListWidget>("Setting"), Qt::Key_Escape);
  EXPECT_EQ(Buttons(), "pstu");
  EXPECT_THAT(Log(), HasSubstr(Sj("停止ボタン押下")));
  // With Stop disabled and Skip enabled again, Esc presses Skip.
  Find<QPushButton>("ButtonSkip")->setEnabled(true);
  QTest::keyClick(Find<QListWidget>("Setting"), Qt::Key_Escape);
  EXPECT_TRUE(form_->Logic().FSkipRequested);
}

TEST_F(MainWindow, ClosingDuringAPauseQuitsOnlyAfterThePauseHasUnwound) {
  Open(true);
  int quitsDuringPause = -1;
  PauseWhile([this, &quitsDuringPause] {
    form_->close();
    quitsDuringPause = quits_;
  });
  EXPECT_EQ(quitsDuringPause, 0);
  EXPECT_EQ(quits_, 1);
  EXPECT_TRUE(form_->Logic().FStopRequested);
  EXPECT_THAT(PluginIni(), HasSubstr("Checked39=True"));
}

TEST_F(MainWindow, AboutBoxIsCreatedOnceAndShownAgain) {
  Open(true);
  Find<QToolButton>("SpeedButtonAbout")->click();
  TAboutForm* first = form_->findChild<TAboutForm*>("AboutForm");
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(first->findChild<QLabel*>("LabelTitle")->text(), "");  // a test executable carries no version block
  EXPECT_EQ(first->findChild<QLabel*>("LabelVersion")->text(), QString::fromUtf8("バージョン "));
  first->findChild<QPushButton*>("BtnCancel")->click();
  EXPECT_FALSE(first->isVisible());
  Find<QToolButton>("SpeedButtonAbout")->click();
  EXPECT_EQ(form_->findChild<TAboutForm*>("AboutForm"), first);
  EXPECT_TRUE(first->isVisible());
}

// Stands in for the browser, so no test starts a program of the desktop.
class UrlRecorder : public QObject {
  Q_OBJECT

 public:
  UrlRecorder() { QDesktopServices::setUrlHandler("https", this, "open"); }
  ~UrlRecorder() override { QDesktopServices::unsetUrlHandler("https"); }
  std::vector<std::string> urls;

 public slots:
  void open(const QUrl& url) { urls.push_back(url.toString().toStdString()); }
};

TEST_F(MainWindow, AboutBoxLinksOpenOnALeftClickOnly) {
  Open(true);
  Find<QToolButton>("SpeedButtonAbout")->click();
  TAboutForm* about = form_->findChild<TAboutForm*>("AboutForm");
  UrlRecorder browser;
  for (QLabel* link : {about->findChild<QLabel*>("Label3"), about->findChild<QLabel*>("Label4")}) {
    QTest::mouseClick(link, Qt::RightButton);
    QTest::mouseClick(link, Qt::MiddleButton);
    QTest::mouseClick(link, Qt::LeftButton);
  }
  EXPECT_THAT(browser.urls, testing::ElementsAre(kAuthorHomePage, kSupportBoard));
  EXPECT_TRUE(about->isVisible());
}

TEST_F(MainWindow, ExceptionHookShowsTheMessageAndLogsAnErrorLine) {
  Open(true);
  form_->AppException("boom");
  EXPECT_EQ(form_->Logic().StatusTextBytes(), "boom");
  EXPECT_THAT(Log(), HasSubstr("Quirvo.log: boom (C.ERROR)\r\n"));
  // A log that can no longer be written does not make the hook fail.
  std::filesystem::remove(host_ / "data" / "Quirvo.log");
  std::filesystem::create_directory(host_ / "data" / "Quirvo.log");
  EXPECT_NO_THROW(form_->AppException("again"));
  EXPECT_EQ(form_->Logic().StatusTextBytes(), "again");
}

TEST_F(MainWindow, AnUnwritablePluginIniIsReportedAndTheWindowStillCloses) {
  Open(true);
  std::filesystem::remove(host_ / "trc.ini");
  std::filesystem::create_directory(host_ / "trc.ini");
  form_->close();
  EXPECT_FALSE(form_->isVisible());
  EXPECT_EQ(quits_, 1);
  EXPECT_THAT(form_->Logic().StatusTextBytes(), HasSubstr(Sj("に書き込めません")));
  EXPECT_THAT(Log(), HasSubstr(Sj("に書き込めません") + " (C.ERROR)"));
}

TEST_F(MainWindow, ReturningToTheWindowRepeatsNothing) {
  TFormDLL& w = Open(true);
  Find<QListWidget>("Setting")->item(3)->setCheckState(Qt::Unchecked);
  QEvent activate(QEvent::WindowActivate);
  QApplication::sendEvent(&w, &activate);
  QTest::qWait(50);
  w.Logic().FormActivate();
  EXPECT_EQ(Find<QListWidget>("Setting")->count(), 40);
  EXPECT_FALSE(w.Logic().CategoryChecked(3));
}

TEST_F(MainWindow, ProgressShowsTickedCategoriesDoneOnlyDuringARun) {
  TFormDLL& w = Open(true);
  auto* progress = Find<QProgressBar>("RunProgress");
  EXPECT_TRUE(progress->isHidden());
  w.Logic().SetProgress(1, 3);
  EXPECT_FALSE(progress->isHidden());
  EXPECT_EQ(progress->value(), 1);
  EXPECT_EQ(progress->maximum(), 3);
  w.Logic().SetProgress(0, 0);
  EXPECT_TRUE(progress->isHidden());
}

// The offscreen desktop frames a window with 2 pixels once it is shown, as a window manager does:
// the window was sized before it had a frame.
TEST_F(MainWindow, ThePlacementStaysPutOverThreeRestarts) {
  QSettings("Tavrel", "Quirvo").remove("TFormDLL");
  std::vector<QRect> outer;
  for (int start = 0; start < 4; ++start) {
    Open(true);
    ASSERT_NE(form_->frameGeometry(), form_->geometry()) << "no frame: the test shows nothing";
    outer.push_back(form_->frameGeometry());
    form_->close();
    form_.reset();
  }
  // The designed place and outer size, frame included.
  EXPECT_THAT(outer, testing::Each(QRect(168, 102, 368, 237)));
  EXPECT_EQ(QSettings("Tavrel", "Quirvo").value("TFormDLL/NormPos").toString().toStdString(), "168,102,536,339");
}

TEST_F(MainWindow, AMovedAndResizedWindowReopensWhereItWasAndNoSmallerThanItsMinimum) {
  QSettings("Tavrel", "Quirvo").remove("TFormDLL");
  Open(true);
  const QMargins frame(form_->geometry().left() - form_->frameGeometry().left(),
                       form_->geometry().top() - form_->frameGeometry().top(),
                       form_->frameGeometry().right() - form_->geometry().right(),
                       form_->frameGeometry().bottom() - form_->geometry().bottom());
  form_->move(40, 50);
  form_->resize(QSize(300, 200).shrunkBy(frame));
  ASSERT_EQ(form_->frameGeometry(), QRect(40, 50, 300, 200));
  form_->resize(1, 1);
  EXPECT_EQ(form_->frameGeometry().size(), QSize(250, 150));
  form_->resize(QSize(300, 200).shrunkBy(frame));
  form_->close();
  form_.reset();
  Open(true);
  EXPECT_EQ(form_->frameGeometry(), QRect(40, 50, 300, 200));
}

TEST_F(MainWindow, ACloseBeforeTheFirstActivationStoresNothingAndStartsNothing) {
  const std::string ini = PluginIni();
  QSettings("Tavrel", "Quirvo").remove("TFormDLL");
  form_ = std::make_unique<TFormDLL>(false);
  form_->SetQuitHandler([this] { ++quits_; });
  form_->SetExecutableDir((host_ / "plugin").string() + "/");
  form_->show();
  // No event handled yet: the first activation is still queued, as when SIGTERM comes at once.
  form_->close();
  EXPECT_EQ(quits_, 1);
  // Longer than the window waits before it activates itself without the desktop.
  QTest::qWait(500);
  EXPECT_FALSE(form_->Logic().FActivated);
  EXPECT_FALSE(form_->Logic().RunInProgress());
  form_.reset();
  EXPECT_EQ(PluginIni(), ini);
  EXPECT_FALSE(std::filesystem::exists(host_ / "data" / "Quirvo.log"));
  EXPECT_FALSE(QSettings("Tavrel", "Quirvo").contains("TFormDLL/NormPos"));
  EXPECT_EQ(quits_, 1);
}

TEST_F(MainWindow, HarvestModeRunsOnceAndClosesItself) {
  test::WriteBytes(host_ / "trc.ini",
                   "[Site]\r\nRoot=http://127.0.0.1:9\r\n[Setting]\r\ncount=2\r\nChecked0=False\r\n");
  Open(false);
  ASSERT_TRUE(QTest::qWaitFor([this] { return quits_ == 1; }, 20000));
  EXPECT_FALSE(form_->isVisible());
  EXPECT_EQ(Buttons(), "pstu");
  EXPECT_TRUE(Find<QProgressBar>("RunProgress")->isHidden());
  const std::string log = Log();
  EXPECT_THAT(log, HasSubstr("*** Sorvik DLL ***"));
  EXPECT_THAT(log, HasSubstr("/0000/japa/j_11.htm" + Sj("を失敗")));
  EXPECT_THAT(log, testing::Not(HasSubstr("/0000/japa/j_10.htm")));  // unticked
  // The ticks are written back as they were.
  EXPECT_THAT(PluginIni(), HasSubstr("Checked0=False"));
  EXPECT_THAT(PluginIni(), HasSubstr("Checked1=True"));
}

TEST_F(MainWindow, ClosingDuringARunQuitsOnlyAfterTheRunHasUnwound) {
  // A site whose one book's detail page keeps silent: the window is closed while it is fetched.
  auto site = test::MakeDir("site");
  fixture::FixtureServerProcess server(site);
  std::filesystem::create_directories(site / "trc-japa");
  std::filesystem::create_directories(site / "0007/japa");
  test::WriteBytes(site / "trc-japa/shinkan.htm", Sj("<b>7号 12月19日発行</b>\n"));
  test::WriteBytes(site / "0007/japa/j_11.htm",
                   Sj("<p>【新刊】</p>\n<a href=\"" + server.Url("/slow.htm?silence-before-headers=20000") +
                      "\">遅い本</a><br>\n二行目<br>\n著者;出版社;900円;913;x;4-1111-2222-3\n"));
  test::WriteBytes(host_ / "trc.ini",
                   "[Site]\r\nRoot=" + server.Origin() + "\r\n[Setting]\r\ncount=1\r\nChecked0=False\r\n");

  int quitsAtClose = -1;
  bool runningAtClose = false;
  QTimer watch;
  watch.setInterval(20);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (form_ && form_->Fetcher.FCurrentFile == "GetTRCData.html" && form_->isVisible()) {
      runningAtClose = form_->Logic().RunInProgress();
      form_->close();
      quitsAtClose = quits_;
    }
  });
  watch.start();
  Open(false);  // returns once the run has unwound
  ASSERT_TRUE(QTest::qWaitFor([this] { return quits_ > 0; }, 20000));
  EXPECT_TRUE(runningAtClose);
  EXPECT_EQ(quitsAtClose, 0);
  EXPECT_EQ(quits_, 1);
  // The book whose download the closing cut off is left to the next run; every later category failed.
  EXPECT_FALSE(std::filesystem::exists(host_ / "QuirvoMas.csv"));
  EXPECT_THAT(Log(), HasSubstr("/0007/japa/j_14.htm" + Sj("を失敗")));
}

}  // namespace
}  // namespace sorvik

#include "form_dll_test.moc"
