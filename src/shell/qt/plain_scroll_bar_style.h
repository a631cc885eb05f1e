// A scroll bar drawn in flat colours: the memo's, which is drawn anew with every line a run adds.
#pragma once

#include <QProxyStyle>

namespace sorvik {

// Fusion draws a scroll bar's groove and handle as gradients, which Qt's raster engine fills span
// by span across its thread pool: for a memo as tall as the run page that cost more than laying
// out and drawing the new line itself. Solid fills take the engine's direct path. Everything but
// the drawing (sizes, hit areas, behaviour) stays the base style's.
class TPlainScrollBarStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget) const override;
};

}  // namespace sorvik
