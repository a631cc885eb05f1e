// The window placement store.
#include "shell/qt/form_placement.h"

#include <QEvent>
#include <QRect>
#include <QWidget>

#include "shell/placement_record.h"

namespace sorvik {
namespace {

QRect ToQRect(const TEdges& e) { return QRect(e.Left, e.Top, e.Right - e.Left, e.Bottom - e.Top); }
TEdges ToEdges(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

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
  const TPlacementRecord record = ReadPlacementRecord(TPlacementStore(group_.toStdString()));
  if (record.NormalPosition) Place(ToQRect(*record.NormalPosition));
  if (StartingShowState(record.Show) == TShowState::Maximized) {
    window_.setWindowState(window_.windowState() | Qt::WindowMaximized);
  }
}

void TFormPlacement::Save() {
  TPlacementRecord record;
  const Qt::WindowStates state = window_.windowState();
  // Qt keeps the maximised flag beside the minimised one while a maximised window is minimised.
  const bool maximized = state.testFlag(Qt::WindowMaximized);
  record.Show = StoredShowState(maximized, state.testFlag(Qt::WindowMinimized), maximized);
  const QRect inner = window_.normalGeometry().isValid() ? window_.normalGeometry() : window_.geometry();
  record.NormalPosition = ToEdges(inner.marginsAdded(FrameMargins(window_)));
  record.Visible = window_.isVisible();
  TPlacementStore store(group_.toStdString());
  WritePlacementRecord(store, record);
}

}  // namespace sorvik
