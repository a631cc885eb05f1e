// The window placement store.
#include "shell/qt/form_placement.h"

#include <QEvent>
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

QMargins FrameMargins(const QWidget& window) {
  const QRect outer = window.frameGeometry();
  const QRect inner = window.geometry();
  return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
          outer.bottom() - inner.bottom()};
}

TFormPlacement::TFormPlacement(QWidget& window, QString group) : window_(window), group_(std::move(group)) {
  window_.installEventFilter(this);
}

void TFormPlacement::Place(const QRect& outer) {
  frame_ = FrameMargins(window_);
  // Keep what the window's minimum size allows.
  window_.resize(outer.size().shrunkBy(frame_).expandedTo(window_.minimumSize()));
  // A window's position is its frame's.
  window_.move(outer.topLeft());
}

void TFormPlacement::SetMinimumOuterSize(const QSize& size) {
  minimumOuter_ = size;
  frame_ = FrameMargins(window_);
  window_.setMinimumSize(size.shrunkBy(frame_));
}

bool TFormPlacement::eventFilter(QObject* watched, QEvent* e) {
  if (watched == &window_ && (e->type() == QEvent::Show || e->type() == QEvent::Move || e->type() == QEvent::Resize)) {
    FollowFrame();
  }
  return QObject::eventFilter(watched, e);
}

void TFormPlacement::FollowFrame() {
  // A maximised or minimised window has the desktop's frame for that state; the normal frame
  // is the one the sizes are worked out for.
  if (window_.windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)) return;
  const QMargins now = FrameMargins(window_);
  if (now == frame_) return;
  // The frame usually appears only once the window is shown, after it was sized without one.
  const QSize outer = window_.size().grownBy(frame_);
  frame_ = now;
  if (minimumOuter_.isValid()) window_.setMinimumSize(minimumOuter_.shrunkBy(now));
  window_.resize(outer.shrunkBy(now));
}

void TFormPlacement::Restore() {
  const TPlacementStore store(group_.toStdString());
  QRect normal;
  if (ParseRect(QString::fromStdString(store.Read("NormPos").value_or("")), normal)) Place(normal);
  const int show = QString::fromStdString(store.Read("ShowCmd").value_or("")).toInt();
  if (show == kShowMaximized) window_.setWindowState(window_.windowState() | Qt::WindowMaximized);
  if (show == kShowMinimized) window_.setWindowState(window_.windowState() | Qt::WindowMinimized);
}

void TFormPlacement::Save() {
  TPlacementStore store(group_.toStdString());
  const Qt::WindowStates state = window_.windowState();
  const int show = state & Qt::WindowMaximized   ? kShowMaximized
                   : state & Qt::WindowMinimized ? kShowMinimized
                                                 : kShowNormal;
  const QRect inner = window_.normalGeometry().isValid() ? window_.normalGeometry() : window_.geometry();
  store.WriteAll({{"FormVersion", "0"},
                  {"Flags", "0"},
                  {"ShowCmd", std::to_string(show)},
                  {"PixelsPerInch", "96"},
                  {"MinMaxPos", "-1,-1,-1,-1"},
                  {"NormPos", RectText(inner.marginsAdded(FrameMargins(window_))).toStdString()},
                  {"Visible", window_.isVisible() ? "1" : "0"}});
}

}  // namespace sorvik
