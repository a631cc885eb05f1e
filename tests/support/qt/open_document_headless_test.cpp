// Opening documents in a process without a GUI application: nothing is asked of the desktop.
#include <gmock/gmock.h>

#include <QDesktopServices>
#include <QObject>
#include <QUrl>

#include "support/desktop/open_document.h"

namespace sorvik {
namespace {

class HeadlessUrlRecorder : public QObject {
  Q_OBJECT

 public:
  int calls = 0;

 public slots:
  void open(const QUrl&) { ++calls; }
};

TEST(OpenDocumentHeadless, WithoutGuiApplicationNothingIsOpened) {
  HeadlessUrlRecorder recorder;
  QDesktopServices::setUrlHandler("http", &recorder, "open");
  OpenDocument("http://127.0.0.1:9/");
  QDesktopServices::unsetUrlHandler("http");
  EXPECT_EQ(recorder.calls, 0);
}

}  // namespace
}  // namespace sorvik

#include "open_document_headless_test.moc"
