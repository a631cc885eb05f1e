// Opening documents through Qt's desktop services, the one use of Qt Gui below the shell.
#include "support/desktop/open_document.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QUrl>

#include "support/text/cp932.h"

namespace sorvik {
namespace {

// A scheme is letters, digits, "+", "-" and "." after a first letter, then ":"; a one-letter
// "scheme" would be a drive, which has no counterpart here, so it is not taken as one.
bool HasScheme(const std::string& target) {
  std::size_t colon = target.find(':');
  if (colon == std::string::npos || colon < 2) return false;
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!letter(target[0])) return false;
  for (std::size_t i = 1; i < colon; ++i) {
    char c = target[i];
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

QUrl TargetUrl(const std::string& target) {
  if (HasScheme(target)) return QUrl(QString::fromStdString(Cp932ToUtf8(target)));
  // File names are bytes on disk; decode them the way the file system does so the same file is named.
  QString path = QFile::decodeName(QByteArray(target.data(), static_cast<qsizetype>(target.size())));
  return QUrl::fromLocalFile(QDir::current().absoluteFilePath(path));
}

}  // namespace

void OpenDocument(const std::string& target) {
  // Desktop services belong to the GUI application; without one there is nobody to ask.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  if (target.empty()) return;
  QDesktopServices::openUrl(TargetUrl(target));
}

}  // namespace sorvik
