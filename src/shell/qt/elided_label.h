// A one-line label that shows a text too long for it cut with an ellipsis: the status bar's text and the activity line.
#pragma once

#include <QLabel>
#include <QRect>
#include <QString>

namespace sorvik {

// Shows its whole text when it fits, else the longest head that fits followed by "…", worked out
// again whenever the label is resized. Its width comes from the layout, never from its text.
class TElidedLabel : public QLabel {
 public:
  explicit TElidedLabel(QWidget* parent);
  void SetFullText(const QString& text);
  const QString& FullText() const { return full_; }
  // Keeps the text left of `x` (aligned there as the label aligns it), where the label holds
  // controls of its own further right; its frame still goes round all of it.
  void SetTextEnd(int x);
  // Where the text goes, in the label's own coordinates.
  QRect TextArea() const;

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  void Fit();
  QString full_;
  int textEnd_ = 0;  // 0: the whole label
};

}  // namespace sorvik
