// The one-line labels of the main window, their text cut with an ellipsis to the room they have.
#include "shell/qt/elided_label.h"

#include <QFontMetrics>
#include <QPainter>
#include <QSizePolicy>
#include <QStyle>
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

void TElidedLabel::SetTextEnd(int x) {
  textEnd_ = x;
  Fit();
}

QRect TElidedLabel::TextArea() const {
  QRect area = contentsRect();
  if (textEnd_ > 0 && textEnd_ < area.right() + 1) area.setRight(textEnd_ - 1);
  return area;
}

void TElidedLabel::resizeEvent(QResizeEvent* e) {
  QLabel::resizeEvent(e);
  Fit();
}

void TElidedLabel::paintEvent(QPaintEvent* e) {
  if (textEnd_ <= 0) {
    QLabel::paintEvent(e);
    return;
  }
  // The frame round the whole label, as a frame draws it; the text in its own part. Contents
  // margins would do neither: the frame follows them in.
  QFrame::paintEvent(e);
  QPainter painter(this);
  style()->drawItemText(&painter, TextArea(), static_cast<int>(alignment()), palette(), isEnabled(), text(),
                        foregroundRole());
}

void TElidedLabel::Fit() {
  const int room = TextArea().width() - 2 * margin() - 2 * indent();
  setText(fontMetrics().elidedText(full_, Qt::ElideRight, std::max(1, room)));
}

}  // namespace sorvik
