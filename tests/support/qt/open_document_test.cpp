// Opening documents: what address the desktop is asked to open, caught by a URL handler.
#include "support/desktop/open_document.h"

#include <gmock/gmock.h>

#include <QDesktopServices>
#include <QDir>
#include <QObject>
#include <QUrl>
#include <filesystem>

#include "test_env.h"

namespace sorvik {
namespace {

// Stands in for the browser and the file viewer, so no test starts a program of the desktop.
class UrlRecorder : public QObject {
  Q_OBJECT

 public:
  QList<QUrl> urls;

 public slots:
  void open(const QUrl& url) { urls.append(url); }
};

class OpenDocumentTarget : public testing::Test {
 protected:
  // QDesktopServices keeps its handlers for the whole process and calls the slot by its name,
  // "open". With these four schemes covered, a request for any of them ends up in recorder_.urls.
  void SetUp() override {
    for (const char* scheme : {"http", "https", "file", "mailto"})
      QDesktopServices::setUrlHandler(scheme, &recorder_, "open");
  }
  // Handlers must go before recorder_ is destroyed, or the process-wide table would still refer to
  // it.
  void TearDown() override {
    for (const char* scheme : {"http", "https", "file", "mailto"}) QDesktopServices::unsetUrlHandler(scheme);
  }

  UrlRecorder recorder_;
};

TEST_F(OpenDocumentTarget, WebAddressIsOpenedAsGiven) {
  OpenDocument("http://127.0.0.1:8123/trc-japa/shinkan.htm?x=1");
  OpenDocument("mailto:someone@example.com");
  // An ASSERT, because the indexing below would run past the end if a request had not arrived.
  ASSERT_EQ(recorder_.urls.size(), 2);
  EXPECT_EQ(recorder_.urls[0].toString().toStdString(), "http://127.0.0.1:8123/trc-japa/shinkan.htm?x=1");
  EXPECT_EQ(recorder_.urls[1].toString().toStdString(), "mailto:someone@example.com");
}

TEST_F(OpenDocumentTarget, PathsBecomeLocalFiles) {
  const std::filesystem::path before = std::filesystem::current_path();
  // The working folder belongs to the whole process, so it is put back before the first ASSERT,
  // which would leave the test early.
  std::filesystem::current_path(test::MakeDir("docs"));
  OpenDocument("/srv/quirvo/read me.txt");
  OpenDocument("readme.txt");
  // Asked while the changed folder is still current: "readme.txt" must come out as this path plus
  // "/readme.txt".
  const QString current = QDir::currentPath();
  std::filesystem::current_path(before);
  ASSERT_EQ(recorder_.urls.size(), 2);
  EXPECT_EQ(recorder_.urls[0], QUrl::fromLocalFile("/srv/quirvo/read me.txt"));
  EXPECT_EQ(recorder_.urls[1], QUrl::fromLocalFile(current + "/readme.txt"));
}

TEST_F(OpenDocumentTarget, EmptyTargetOpensNothing) {
  OpenDocument("");
  EXPECT_TRUE(recorder_.urls.isEmpty());
}

}  // namespace
}  // namespace sorvik

#include "open_document_test.moc"
