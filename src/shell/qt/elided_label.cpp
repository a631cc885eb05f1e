// The status bar's label, its text cut with an ellipsis to its width.
#include "shell/qt/elided_label.h"

#include <QFontMetrics>
#include <QSizePolicy>
#include <algorithm>

namespace sorvik {

TElidedLabel::TElidedLabel(QWidget* parent) : QLabel(parent) {
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  setMinimumWidth(1);
}

void TElidedLabel::SetFullText(const QString& text) {
  full_ = text;
  Fit();
}

void TElidedLabel::resizeEvent(QResizeEvent* e) {
  QLabel::resizeEvent(e);
  Fit();
}

void TElidedLabel::Fit() {
  const int room = contentsRect().width() - 2 * margin() - 2 * indent();
  setText(fontMetrics().elidedText(full_, Qt::ElideRight, std::max(1, room)));
}

}  // namespace sorvik
