// The window placement store.
#include "shell/form_placement.h"

#include <QRect>
#include <QSettings>
#include <QStringList>
#include <QWidget>

namespace sorvik {
namespace {

// The show commands of the placement record: normal, minimised, maximised.
constexpr int kShowNormal = 1;
constexpr int kShowMinimized = 2;
constexpr int kShowMaximized = 3;

QString RectText(const QRect& r) {
  return QStringLiteral("%1,%2,%3,%4").arg(r.left()).arg(r.top()).arg(r.left() + r.width()).arg(r.top() + r.height());
}

bool ParseRect(const QString& text, QRect& out) {
  const QStringList parts = text.split(',');
  if (parts.size() != 4) return false;
  int v[4];
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    v[i] = parts[i].trimmed().toInt(&ok);
    if (!ok) return false;
  }
  if (v[2] <= v[0] || v[3] <= v[1]) return false;
  out = QRect(v[0], v[1], v[2] - v[0], v[3] - v[1]);
  return true;
}

}  // namespace

void TFormPlacement::Restore() {
  QSettings settings("Tavrel", "Quirvo");
  settings.beginGroup(group_);
  QRect normal;
  if (ParseRect(settings.value("NormPos").toString(), normal)) {
    // Keep what the window's minimum size allows.
    window_.resize(normal.size().expandedTo(window_.minimumSize()));
    window_.move(normal.topLeft());
  }
  const int show = settings.value("ShowCmd", kShowNormal).toInt();
  if (show == kShowMaximized) window_.setWindowState(window_.windowState() | Qt::WindowMaximized);
  if (show == kShowMinimized) window_.setWindowState(window_.windowState() | Qt::WindowMinimized);
  settings.endGroup();
}

void TFormPlacement::Save() {
  QSettings settings("Tavrel", "Quirvo");
  settings.beginGroup(group_);
  const Qt::WindowStates state = window_.windowState();
  const int show = state & Qt::WindowMaximized   ? kShowMaximized
                   : state & Qt::WindowMinimized ? kShowMinimized
                                                 : kShowNormal;
  settings.setValue("FormVersion", 0);
  settings.setValue("Flags", 0);
  settings.setValue("ShowCmd", show);
  settings.setValue("PixelsPerInch", 96);
  settings.setValue("MinMaxPos", QStringLiteral("-1,-1,-1,-1"));
  settings.setValue("NormPos",
                    RectText(window_.normalGeometry().isValid() ? window_.normalGeometry() : window_.geometry()));
  settings.setValue("Visible", window_.isVisible() ? 1 : 0);
  settings.endGroup();
  settings.sync();
  saved_ = true;
}

}  // namespace sorvik
