// The window placement store.
#include "shell/form_placement.h"

#include <QRect>
#include <QStringList>
#include <QWidget>

#include "support/placement_store.h"

namespace sorvik {
namespace {

// The show commands of the placement record: normal, minimised, maximised.
constexpr int kShowNormal = 1;
constexpr int kShowMinimized = 2;
constexpr int kShowMaximized = 3;

// Writes left, top, right and bottom, with the last two one past the edge, unlike QRect::right().
// A 368 by 237 window at 168,102 gives "168,102,536,339".
QString RectText(const QRect& r) {
  return QStringLiteral("%1,%2,%3,%4").arg(r.left()).arg(r.top()).arg(r.left() + r.width()).arg(r.top() + r.height());
}

// Accepts exactly four integers, with spaces around them allowed. On failure `out` is left
// untouched.
bool ParseRect(const QString& text, QRect& out) {
  const QStringList parts = text.split(',');
  if (parts.size() != 4) return false;
  int v[4];
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    v[i] = parts[i].trimmed().toInt(&ok);
    if (!ok) return false;
  }
  // Rejects an empty or inverted rectangle, such as "10,10,10,50", which has no width.
  if (v[2] <= v[0] || v[3] <= v[1]) return false;
  out = QRect(v[0], v[1], v[2] - v[0], v[3] - v[1]);
  return true;
}

}  // namespace

void TFormPlacement::Restore() {
  const TPlacementStore store(group_.toStdString());
  QRect normal;
  if (ParseRect(QString::fromStdString(store.Read("NormPos").value_or("")), normal)) {
    // Keep what the window's minimum size allows.
    window_.resize(normal.size().expandedTo(window_.minimumSize()));
    window_.move(normal.topLeft());
  }
  // A missing or unreadable value becomes 0, which matches neither state below, so the window
  // opens normal.
  const int show = QString::fromStdString(store.Read("ShowCmd").value_or("")).toInt();
  if (show == kShowMaximized) window_.setWindowState(window_.windowState() | Qt::WindowMaximized);
  if (show == kShowMinimized) window_.setWindowState(window_.windowState() | Qt::WindowMinimized);
}

void TFormPlacement::Save() {
  TPlacementStore store(group_.toStdString());
  const Qt::WindowStates state = window_.windowState();
  // Both state flags can be set at once. Maximised is tested first, so a maximised window that was
  // then minimised opens maximised next time.
  const int show = state & Qt::WindowMaximized   ? kShowMaximized
                   : state & Qt::WindowMinimized ? kShowMinimized
                                                 : kShowNormal;
  store.Write("FormVersion", "0");
  store.Write("Flags", "0");
  store.Write("ShowCmd", std::to_string(show));
  store.Write("PixelsPerInch", "96");
  store.Write("MinMaxPos", "-1,-1,-1,-1");
  store.Write(
      "NormPos",
      RectText(window_.normalGeometry().isValid() ? window_.normalGeometry() : window_.geometry()).toStdString());
  store.Write("Visible", window_.isVisible() ? "1" : "0");
  // Reached only when no write threw. After a failure Saved() stays false, and the window's
  // destructor tries once more.
  saved_ = true;
}

}  // namespace sorvik
