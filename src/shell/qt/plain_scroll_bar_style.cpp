// The flat scroll bar: groove, handle and arrow buttons in the palette's solid colours.
#include "shell/qt/plain_scroll_bar_style.h"

#include <QPainter>
#include <QStyleOptionSlider>

namespace sorvik {
namespace {

// A button or the handle: filled, framed, darker while pressed.
void DrawPart(QPainter* painter, const QRect& r, const QPalette& palette, bool pressed) {
  if (r.isEmpty()) return;
  painter->fillRect(r, pressed ? palette.mid().color() : palette.button().color());
  painter->setPen(palette.dark().color());
  painter->setBrush(Qt::NoBrush);
  // drawRect with a one-pixel pen covers one pixel more than the rectangle's width and height, so
  // the shrink keeps the frame inside `r`: a 16 x 16 part at 0,0 is outlined on pixels 0 to 15.
  painter->drawRect(r.adjusted(0, 0, -1, -1));
}

}  // namespace

void TPlainScrollBarStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                              QPainter* painter, const QWidget* widget) const {
  const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
  // The cast yields null when the option is not a slider's, so a mismatch of either kind goes to
  // the base style before the painter is touched.
  if (control != CC_ScrollBar || !bar) {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    return;
  }
  painter->save();
  const QPalette& palette = bar->palette;
  painter->fillRect(bar->rect, palette.window().color().darker(104));
  const bool vertical = bar->orientation == Qt::Vertical;
  const bool enabled = (bar->state & State_Enabled) != 0;
  // Both conditions are needed: State_Sunken says that something is held down, activeSubControls
  // says which part, so only that part darkens.
  auto pressed = [&](SubControl part) { return (bar->activeSubControls & part) && (bar->state & State_Sunken); };
  // With nothing to scroll, or disabled, the groove stays without a handle; the arrow buttons
  // below are drawn all the same.
  if (enabled && bar->maximum > bar->minimum) {
    DrawPart(painter, subControlRect(control, bar, SC_ScrollBarSlider, widget), palette, pressed(SC_ScrollBarSlider));
  }
  const struct {
    SubControl part;
    PrimitiveElement arrow;
  } buttons[] = {{SC_ScrollBarSubLine, vertical ? PE_IndicatorArrowUp : PE_IndicatorArrowLeft},
                 {SC_ScrollBarAddLine, vertical ? PE_IndicatorArrowDown : PE_IndicatorArrowRight}};
  for (const auto& b : buttons) {
    const QRect r = subControlRect(control, bar, b.part, widget);
    if (r.isEmpty()) continue;
    DrawPart(painter, r, palette, pressed(b.part));
    QStyleOption arrow(*bar);
    arrow.rect = r.adjusted(3, 3, -3, -3);
    // Only the enabled bit is carried over, so the arrow is not drawn with the whole bar's sunken
    // or hover state.
    arrow.state = bar->state & State_Enabled;
    proxy()->drawPrimitive(b.arrow, &arrow, painter, widget);
  }
  painter->restore();
}

}  // namespace sorvik
