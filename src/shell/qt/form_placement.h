// Keeps a window's position, size and state between starts, in the host application's settings.
#pragma once

#include <QMargins>
#include <QObject>
#include <QRect>
#include <QString>

class QWidget;

namespace sorvik {

// Stored in the placement store under the host's key, subkey named after the window's class, as
// the placement record of shell/placement_record.h.
// Every rectangle and size here is an outer one, the desktop's frame included, as the window's
// design gives them and as Windows keeps a placement: a frame that is added or changed later
// leaves the outer size as it was, so a window neither grows nor creeps by its frame.
class TFormPlacement : public QObject {
 public:
  TFormPlacement(QWidget& window, QString group);

  // Places the window's frame at `outer`.
  void Place(const QRect& outer);
  void SetMinimumOuterSize(const QSize& size);

  // Applies the stored placement before the window is first shown; nothing stored keeps the
  // window where it was placed.
  void Restore();
  // Stores the placement. When is the window logic's business: once per close request, and at
  // destruction when no close came.
  void Save();

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void FollowFrame();

  QWidget& window_;
  QString group_;
  QSize minimumOuter_;
  QMargins frame_;  // the frame the window's inner size was last worked out for
};

// The frame the desktop has put around `window`; none before it has one.
QMargins FrameMargins(const QWidget& window);

}  // namespace sorvik
