// The window tests' driver for the Qt window: controls found by their designed object names.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSettings>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QUrl>

#include "shell/qt/about_form.h"
#include "shell/qt/elided_label.h"
#include "shell/qt/main_window.h"
#include "window_driver.h"

namespace sorvik::test {
namespace {

// Drives a live TFormDLL for tests that name controls by enum value: the value becomes an object
// name, and the widget is looked up in the form by that name and its type. Make has to come before
// the calls that reach the form, because form_ is null until then and again after Destroy. Input
// goes in through widget calls such as click() or through synthesized QTest events, and results
// are read straight from the widgets. Quit requests are counted and https links recorded, so a
// test can ask about both afterwards.
const char* Name(TControl control) {
  switch (control) {
    case TControl::Panel1:
      return "Panel1";
    case TControl::SpeedButtonURL:
      return "SpeedButtonURL";
    case TControl::SpeedButtonAbout:
      return "SpeedButtonAbout";
    case TControl::PageControl1:
      return "PageControl1";
    case TControl::Memo1:
      return "Memo1";
    case TControl::Setting:
      return "Setting";
    case TControl::ButtonPlay:
      return "ButtonPlay";
    case TControl::ButtonSkip:
      return "ButtonSkip";
    case TControl::ButtonStop:
      return "ButtonStop";
    case TControl::ButtonPause:
      return "ButtonPause";
    case TControl::StatusBar1:
      return "StatusBar1";
    // The last value leaves the switch for the return below it, which gives the function a result
    // on every path without a default label. A compiler can then still warn about an enum value
    // that has no case.
    case TControl::RunProgress:
      break;
  }
  return "RunProgress";
}

const char* Name(TAboutControl control) {
  switch (control) {
    case TAboutControl::LabelTitle:
      return "LabelTitle";
    case TAboutControl::LabelVersion:
      return "LabelVersion";
    case TAboutControl::Label3:
      return "Label3";
    case TAboutControl::Label4:
      return "Label4";
    case TAboutControl::BtnCancel:
      break;
  }
  return "BtnCancel";
}

// The last two numbers are width and height, not the right and bottom edges.
TDesignRect ToDesign(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }

// Stands in for the browser, so no test starts a program of the desktop.
class UrlRecorder : public QObject {
  Q_OBJECT

 public:
  // Qt calls the handler by its slot name, so the string must match the open slot below. Only the
  // https scheme is redirected.
  UrlRecorder() { QDesktopServices::setUrlHandler("https", this, "open"); }
  // Qt goes on holding a pointer to the handler object, so it must be unregistered before the
  // object is gone.
  ~UrlRecorder() override { QDesktopServices::unsetUrlHandler("https"); }
  std::vector<std::string> urls;

 public slots:
  void open(const QUrl& url) { urls.push_back(url.toString().toStdString()); }
};

class QtWindowDriver : public TWindowDriver {
 public:
  void Make(bool settingsMode, const std::string& exeDir) override {
    // The new form is built before the assignment destroys an earlier one; the quit count then
    // starts again from 0.
    form_ = std::make_unique<TFormDLL>(settingsMode);
    quits_ = 0;
    form_->SetQuitHandler([this] { ++quits_; });
    form_->SetExecutableDir(exeDir);
  }
  void RestoreAndShow() override {
    // Placement and page are restored before the window is shown, so it appears with them already
    // in effect.
    form_->FormPlacement1.Restore();
    form_->FormStorage1.Restore();
    form_->show();
  }
  void ShowOnly() override { form_->show(); }
  void Destroy() override {
    form_.reset();
    // One pass over the event queue after the form is gone, so that events still pending are not
    // left for the next form.
    QCoreApplication::processEvents();
  }

  TMainWindowLogic& Logic() override { return form_->Logic(); }
  TPageFetcher& Fetcher() override { return form_->Fetcher; }
  int Quits() const override { return quits_; }
  std::vector<std::string> OpenedDocuments() const override { return browser_.urls; }

  bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) override {
    // qWaitFor keeps the event loop running while it polls, so timers and network replies can make
    // the condition true. It gives false when the limit passes first.
    return QTest::qWaitFor(done, static_cast<int>(limit.count()));
  }

  // click() does nothing on a disabled button, so a test can click one and expect no effect.
  void Click(TControl control) override { Find<QAbstractButton>(Name(control))->click(); }
  bool Enabled(TControl control) const override { return Find<QWidget>(Name(control))->isEnabled(); }
  void SetEnabled(TControl control, bool enabled) override { Find<QWidget>(Name(control))->setEnabled(enabled); }
  // isVisibleTo asks whether the control would show if the form did, so the answer does not depend
  // on the form being on screen.
  bool Shown(TControl control) const override { return Find<QWidget>(Name(control))->isVisibleTo(form_.get()); }
  TDesignRect Place(TControl control) const override { return ToDesign(Find<QWidget>(Name(control))->geometry()); }
  std::string Text(TControl control) const override {
    // The text accessor depends on the widget's real type, hence the chain of casts; a control of
    // some other type gives an empty string.
    QWidget* w = Find<QWidget>(Name(control));
    if (auto* label = qobject_cast<QLabel*>(w)) return label->text().toStdString();
    if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text().toStdString();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) return memo->toPlainText().toStdString();
    // The status bar's text is its label's.
    if (auto* bar = qobject_cast<QStatusBar*>(w))
      if (auto* text = bar->findChild<QLabel*>()) return text->text().toStdString();
    return {};
  }
  TDesignRect ActivityArea() const override { return ToDesign(Find<TElidedLabel>("Panel1")->TextArea()); }
  std::string StatusBarText() const override { return Find<QLabel>("StatusText")->text().toStdString(); }
  void PressEscapeIn(TControl control) override {
    QWidget* w = Find<QWidget>(Name(control));
    w->setFocus();
    QTest::keyClick(w, Qt::Key_Escape);
  }
  void PressSpaceIn(TControl control) override {
    QWidget* w = Find<QWidget>(Name(control));
    w->setFocus();
    QTest::keyClick(w, Qt::Key_Space);
  }
  std::optional<TControl> FocusedControl() const override {
    // A control made of parts (the page control's tab bar) has the focus in one of them.
    QWidget* focus = form_->focusWidget();
    // focusWidget() remembers the focus child even while the window is inactive. The first control
    // that is the focus widget or holds it wins, so where one control lies inside another the
    // order of kAllControls decides.
    for (TControl control : kAllControls) {
      QWidget* w = Find<QWidget>(Name(control));
      if (focus && (w == focus || w->isAncestorOf(focus))) return control;
    }
    return std::nullopt;
  }
  void ClickRunPageTab() override {
    QTabBar* tabs = Find<QTabWidget>("PageControl1")->tabBar();
    // A mouse click on the middle of tab 0 takes the tab bar's own path for user input, which
    // setCurrentIndex would pass by.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
  }
  int ActivePage() const override { return Find<QTabWidget>("PageControl1")->currentIndex(); }
  std::string Caption() const override { return form_->windowTitle().toStdString(); }
  int CategoryCount() const override { return List()->count(); }
  std::string CategoryText(int index) const override { return List()->item(index)->text().toStdString(); }
  bool Ticked(int index) const override { return List()->item(index)->checkState() == Qt::Checked; }
  void SetTicked(int index, bool ticked) override {
    List()->item(index)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
  }
  int ProgressValue() const override { return Find<QProgressBar>("RunProgress")->value(); }
  int ProgressMaximum() const override { return Find<QProgressBar>("RunProgress")->maximum(); }

  bool WindowShown() const override { return form_->isVisible(); }
  void RequestClose() override { form_->close(); }
  void Minimize() override { form_->showMinimized(); }
  bool Minimized() const override { return form_->windowState().testFlag(Qt::WindowMinimized); }
  void Reactivate() override {
    QEvent activate(QEvent::WindowActivate);
    // sendEvent delivers at once, so the form has handled the activation when this returns, with
    // no window manager involved.
    QApplication::sendEvent(form_.get(), &activate);
  }
  TDesignRect Outer() const override { return ToDesign(form_->frameGeometry()); }
  bool Framed() const override { return form_->frameGeometry() != form_->geometry(); }
  void SetOuter(const TDesignRect& outer) override {
    // move() places a window by its frame, but resize() sets the size inside it, so the margins
    // come off first. With 4 pixels at the left and 4 at the right, an outer width of 368 becomes
    // an inner width of 360.
    const QMargins frame = FrameMargins(*form_);
    form_->move(outer.X, outer.Y);
    form_->resize(QSize(outer.Width, outer.Height).shrunkBy(frame));
  }
  TDesignRect ClientArea() const override { return {0, 0, form_->width(), form_->height()}; }
  // Removing the group's name removes the keys stored under it as well.
  void ForgetPlacement() override { QSettings("Tavrel", "Quirvo").remove("TFormDLL"); }

  // Null while the form has no such child. The bare address lets a test tell whether two calls saw
  // the same dialog.
  const void* About() const override { return form_->findChild<TAboutForm*>("AboutForm"); }
  bool AboutShown() const override {
    const TAboutForm* about = form_->findChild<TAboutForm*>("AboutForm");
    return about && about->isVisible();
  }
  void ClickAbout(TAboutControl control, TMouseButton button) override {
    QWidget* w = AboutControl(control);
    // A left click on a button goes through click(); other mouse buttons, and widgets that are not
    // buttons, get a real mouse event at their centre.
    if (auto* b = qobject_cast<QAbstractButton*>(w); b && button == TMouseButton::Left) {
      b->click();
      return;
    }
    QTest::mouseClick(w, button == TMouseButton::Left    ? Qt::LeftButton
                         : button == TMouseButton::Right ? Qt::RightButton
                                                         : Qt::MiddleButton);
  }
  std::string AboutText(TAboutControl control) const override {
    return qobject_cast<QLabel*>(AboutControl(control))->text().toStdString();
  }

 private:
  template <typename W>
  W* Find(const char* name) const {
    // Null comes back for an unknown name and also for a widget of another type than W; the
    // failure message carries the name.
    W* widget = form_->findChild<W*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  QListWidget* List() const { return Find<QListWidget>("Setting"); }
  QWidget* AboutControl(TAboutControl control) const {
    QWidget* w = form_->findChild<TAboutForm*>("AboutForm")->findChild<QWidget*>(Name(control));
    EXPECT_NE(w, nullptr) << Name(control);
    return w;
  }

  // Declared before form_ and so destroyed after it: the link handler is still registered while
  // the form is torn down.
  UrlRecorder browser_;
  std::unique_ptr<TFormDLL> form_;
  int quits_ = 0;
};

}  // namespace

std::unique_ptr<TWindowDriver> NewWindowDriver() { return std::make_unique<QtWindowDriver>(); }

}  // namespace sorvik::test

#include "window_driver_qt.moc"
