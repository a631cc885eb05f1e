// A one-line label that shows a text too long for it cut with an ellipsis: the status bar's text.
#pragma once

#include <QLabel>
#include <QString>

namespace sorvik {

// Shows its whole text when it fits, else the longest head that fits followed by "…", worked out
// again whenever the label is resized. Its width comes from the layout, never from its text.
class TElidedLabel : public QLabel {
 public:
  explicit TElidedLabel(QWidget* parent);
  void SetFullText(const QString& text);
  const QString& FullText() const { return full_; }

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void Fit();
  QString full_;
};

}  // namespace sorvik
