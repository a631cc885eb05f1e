// The main window, pressed through its real buttons: run controls, Esc, About, the hook, closing.
#include "shell/form_dll.h"

#include <gmock/gmock.h>

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "fixture_server_process.h"
#include "shell/about_form.h"
#include "support/cp932.h"
#include "test_env.h"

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
    EXPECT_TRUE(QTest::qWaitFor([this] { return form_->FActivated; }, 5000));
    return *form_;
  }
  std::string Log() const { return test::ReadBytes(host_ / "data" / "Quirvo.log"); }
  std::string PluginIni() const { return test::ReadBytes(host_ / "trc.ini"); }
  // The button states as a word: P(lay) S(kip) T(stop) U(pause) in capitals when enabled.
  std::string Buttons() const {
    std::string s;
    s += form_->ButtonPlay->isEnabled() ? 'P' : 'p';
    s += form_->ButtonSkip->isEnabled() ? 'S' : 's';
    s += form_->ButtonStop->isEnabled() ? 'T' : 't';
    s += form_->ButtonPause->isEnabled() ? 'U' : 'u';
    return s;
  }
  // Presses Pause; while its wait runs, `during` runs from the event loop.
  void PauseWhile(std::function<void()> during) {
    QTimer::singleShot(0, form_.get(), [this, during] {
      pausedButtons_ = Buttons();
      during();
    });
    form_->ButtonPause->click();
  }

  std::filesystem::path host_;
  std::unique_ptr<TFormDLL> form_;
  int quits_ = 0;
  std::string pausedButtons_;
};

TEST_F(MainWindow, SettingsModeShowsTheTicksPageAllTickedOnFirstStart) {
  TFormDLL& w = Open(true);
  EXPECT_EQ(w.windowTitle(), QString::fromUtf8("Sorvik設定"));
  EXPECT_EQ(w.PageControl1->currentWidget(), w.TabSheet2);
  ASSERT_EQ(w.Setting->count(), 40);
  EXPECT_EQ(w.Setting->item(32)->text(), QString::fromUtf8("小説"));
  for (int i = 0; i < 40; ++i) EXPECT_TRUE(w.CategoryChecked(i)) << i;
  EXPECT_EQ(Buttons(), "pSTU");
  EXPECT_EQ(w.FDataDir, (host_ / "data").string());
  EXPECT_THAT(Log(), HasSubstr("--- START ---"));
}

TEST_F(MainWindow, StopDuringAPauseEndsItAndLeavesOnlyPauseEnabled) {
  Open(true);
  PauseWhile([this] { form_->ButtonStop->click(); });
  EXPECT_EQ(pausedButtons_, "PSTu");
  EXPECT_EQ(Buttons(), "pstU");
  EXPECT_THAT(Log(), HasSubstr(Sj("停止ボタン押下")));
  // The stop is still pending, so a new pause ends at once.
  form_->ButtonPause->click();
  EXPECT_EQ(Buttons(), "pstU");
}

TEST_F(MainWindow, PlayEndsAPause) {
  Open(true);
  PauseWhile([this] { form_->ButtonPlay->click(); });
  EXPECT_FALSE(form_->FPaused);
  EXPECT_EQ(Buttons(), "pSTU");
}

TEST_F(MainWindow, SkipDuringAPauseEndsItAndSkipStaysEnabled) {
  Open(true);
  PauseWhile([this] { form_->ButtonSkip->click(); });
  EXPECT_EQ(Buttons(), "pSTU");
  EXPECT_TRUE(form_->FPaused);  // ended by the skip, not by Play
  form_->ButtonPause->click();  // a skip is pending: returns at once
  EXPECT_EQ(Buttons(), "pSTU");
}

TEST_F(MainWindow, SkipTwiceMarksTheActivityLineOnceAndLogsTwice) {
  Open(true);
  form_->SetActivity(Sj("小説ダウンロード中..."));
  form_->ButtonSkip->click();
  form_->ButtonSkip->click();
  EXPECT_EQ(form_->Activity(), Sj("小説ダウンロード中...スキップ..."));
  const std::string log = Log();
  const std::string line = Sj("スキップボタン押下") + "\r\n";
  EXPECT_EQ(log.find(line), log.rfind(line) - line.size());
}

TEST_F(MainWindow, EscapeClicksStopThenSkipButNotFromTheMemo) {
  Open(true);
  form_->Memo1->setFocus();
  QTest::keyClick(form_->Memo1, Qt::Key_Escape);
  EXPECT_EQ(Buttons(), "pSTU");
  form_->Setting->setFocus();
  QTest::keyClick(form_->Setting, Qt::Key_Escape);
  EXPECT_EQ(Buttons(), "pstu");
  EXPECT_THAT(Log(), HasSubstr(Sj("停止ボタン押下")));
  // With Stop disabled and Skip enabled again, Esc presses Skip.
  form_->ButtonSkip->setEnabled(true);
  QTest::keyClick(form_->Setting, Qt::Key_Escape);
  EXPECT_TRUE(form_->FSkipRequested);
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
  EXPECT_TRUE(form_->FStopRequested);
  EXPECT_THAT(PluginIni(), HasSubstr("Checked39=True"));
}

TEST_F(MainWindow, AboutBoxIsCreatedOnceAndShownAgain) {
  Open(true);
  form_->SpeedButtonAbout->click();
  TAboutForm* first = form_->AboutForm();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(first->LabelTitle->text(), "");  // a test executable carries no version block
  EXPECT_EQ(first->LabelVersion->text(), QString::fromUtf8("バージョン "));
  first->BtnCancel->click();
  EXPECT_FALSE(first->isVisible());
  form_->SpeedButtonAbout->click();
  EXPECT_EQ(form_->AboutForm(), first);
  EXPECT_TRUE(first->isVisible());
}

TEST_F(MainWindow, ExceptionHookShowsTheMessageAndLogsAnErrorLine) {
  Open(true);
  form_->AppException("boom");
  EXPECT_EQ(form_->StatusTextBytes(), "boom");
  EXPECT_THAT(Log(), HasSubstr("Quirvo.log: boom (C.ERROR)\r\n"));
  // A log that can no longer be written does not make the hook fail.
  std::filesystem::remove(host_ / "data" / "Quirvo.log");
  std::filesystem::create_directory(host_ / "data" / "Quirvo.log");
  EXPECT_NO_THROW(form_->AppException("again"));
  EXPECT_EQ(form_->StatusTextBytes(), "again");
}

TEST_F(MainWindow, AnUnwritablePluginIniIsReportedAndTheWindowStillCloses) {
  Open(true);
  std::filesystem::remove(host_ / "trc.ini");
  std::filesystem::create_directory(host_ / "trc.ini");
  form_->close();
  EXPECT_FALSE(form_->isVisible());
  EXPECT_EQ(quits_, 1);
  EXPECT_THAT(form_->StatusTextBytes(), HasSubstr(Sj("に書き込めません")));
  EXPECT_THAT(Log(), HasSubstr(Sj("に書き込めません") + " (C.ERROR)"));
}

TEST_F(MainWindow, ReturningToTheWindowRepeatsNothing) {
  TFormDLL& w = Open(true);
  w.Setting->item(3)->setCheckState(Qt::Unchecked);
  QEvent activate(QEvent::WindowActivate);
  QApplication::sendEvent(&w, &activate);
  QTest::qWait(50);
  w.FormActivate();
  EXPECT_EQ(w.Setting->count(), 40);
  EXPECT_FALSE(w.CategoryChecked(3));
}

TEST_F(MainWindow, ProgressShowsTickedCategoriesDoneOnlyDuringARun) {
  TFormDLL& w = Open(true);
  EXPECT_TRUE(w.RunProgress->isHidden());
  w.SetProgress(1, 3);
  EXPECT_FALSE(w.RunProgress->isHidden());
  EXPECT_EQ(w.RunProgress->value(), 1);
  EXPECT_EQ(w.RunProgress->maximum(), 3);
  w.SetProgress(0, 0);
  EXPECT_TRUE(w.RunProgress->isHidden());
}

TEST_F(MainWindow, HarvestModeRunsOnceAndClosesItself) {
  test::WriteBytes(host_ / "trc.ini",
                   "[Site]\r\nRoot=http://127.0.0.1:9\r\n[Setting]\r\ncount=2\r\nChecked0=False\r\n");
  Open(false);
  ASSERT_TRUE(QTest::qWaitFor([this] { return quits_ == 1; }, 20000));
  EXPECT_FALSE(form_->isVisible());
  EXPECT_EQ(Buttons(), "pstu");
  EXPECT_TRUE(form_->RunProgress->isHidden());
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
      runningAtClose = form_->RunInProgress();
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
