// The buttons' pictures, drawn with GDI shapes: no picture files to ship or to keep in step.
#include "shell/win32/button_pictures.h"

namespace sorvik::win32 {
namespace {

// Draws each button picture from a few filled shapes and turns it into an icon. MakePicture picks
// the shapes, and TIconCanvas paints each one through Fill on a colour bitmap and a mask, later
// shapes covering earlier ones. Finish must come last, because it takes the bitmaps out of their
// device contexts to build the icon.
constexpr int kSize = 16;

// Draws the same shapes twice: in colour on the icon's picture, in black on its mask (black is
// where the picture shows; white stays transparent).
class TIconCanvas {
 public:
  TIconCanvas()
      : screen_(GetDC(nullptr)),
        colorDc_(CreateCompatibleDC(screen_)),
        maskDc_(CreateCompatibleDC(screen_)),
        color_(CreateCompatibleBitmap(screen_, kSize, kSize)),
        mask_(CreateBitmap(kSize, kSize, 1, 1, nullptr)) {
    oldColor_ = SelectObject(colorDc_, color_);
    oldMask_ = SelectObject(maskDc_, mask_);
    RECT all{0, 0, kSize, kSize};
    // Black matters under the transparent parts: where the mask is white, the colour is combined
    // with the screen by XOR, and only black leaves it unchanged.
    FillRect(colorDc_, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    FillRect(maskDc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  ~TIconCanvas() {
    // Bitmaps still selected cannot be deleted, so they come out first. The icon holds its own
    // copies and survives this.
    Deselect();
    DeleteDC(colorDc_);
    DeleteDC(maskDc_);
    DeleteObject(color_);
    DeleteObject(mask_);
    ReleaseDC(nullptr, screen_);
  }
  TIconCanvas(const TIconCanvas&) = delete;
  TIconCanvas& operator=(const TIconCanvas&) = delete;

  void Polygon(const POINT* points, int count, COLORREF color) {
    Fill(color, [&](HDC dc) { ::Polygon(dc, points, count); });
  }
  // Right and bottom are exclusive: Box(3, 3, 13, 13) covers columns and rows 3 to 12.
  void Box(int left, int top, int right, int bottom, COLORREF color) {
    Fill(color, [&](HDC dc) { Rectangle(dc, left, top, right, bottom); });
  }
  void Disc(int left, int top, int right, int bottom, COLORREF color) {
    Fill(color, [&](HDC dc) { Ellipse(dc, left, top, right, bottom); });
  }
  // The last call: the icon is made from the two bitmaps once no device context holds them.
  HICON Finish() {
    Deselect();
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmMask = mask_;
    info.hbmColor = color_;
    return CreateIconIndirect(&info);
  }

 private:
  void Deselect() {
    // Finish and the destructor both call this; the flag makes the second call do nothing.
    if (!selected_) return;
    SelectObject(colorDc_, oldColor_);
    SelectObject(maskDc_, oldMask_);
    selected_ = false;
  }

  template <typename Shape>
  void Fill(COLORREF color, Shape shape) {
    HBRUSH brush = CreateSolidBrush(color);
    // The outline takes the fill's colour, as the default pen would draw a black edge.
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    HGDIOBJ oldBrush = SelectObject(colorDc_, brush);
    HGDIOBJ oldPen = SelectObject(colorDc_, pen);
    shape(colorDc_);
    SelectObject(colorDc_, oldBrush);
    SelectObject(colorDc_, oldPen);
    DeleteObject(brush);
    DeleteObject(pen);
    // Stock objects, so there is nothing to delete. The pen is one pixel wide like the coloured
    // one, so both passes cover the same pixels.
    HGDIOBJ oldMaskBrush = SelectObject(maskDc_, GetStockObject(BLACK_BRUSH));
    HGDIOBJ oldMaskPen = SelectObject(maskDc_, GetStockObject(BLACK_PEN));
    shape(maskDc_);
    SelectObject(maskDc_, oldMaskBrush);
    SelectObject(maskDc_, oldMaskPen);
  }

  HDC screen_;
  HDC colorDc_;
  HDC maskDc_;
  HBITMAP color_;
  HBITMAP mask_;
  HGDIOBJ oldColor_ = nullptr;
  HGDIOBJ oldMask_ = nullptr;
  bool selected_ = true;
};

constexpr COLORREF kGreen = RGB(0x1E, 0x90, 0x3C);
constexpr COLORREF kBlue = RGB(0x1F, 0x5F, 0xC8);
constexpr COLORREF kRed = RGB(0xC8, 0x28, 0x28);
constexpr COLORREF kBrown = RGB(0x96, 0x5A, 0x28);
constexpr COLORREF kWhite = RGB(0xFF, 0xFF, 0xFF);

}  // namespace

HICON MakePicture(TPicture picture) {
  TIconCanvas canvas;
  switch (picture) {
    case TPicture::Play: {
      const POINT arrow[] = {{4, 2}, {13, 8}, {4, 14}};
      canvas.Polygon(arrow, 3, kGreen);
      break;
    }
    case TPicture::Skip: {
      const POINT arrow[] = {{2, 2}, {10, 8}, {2, 14}};
      canvas.Polygon(arrow, 3, kBlue);
      // Covers rows 2 to 14, the same height as the arrow beside it.
      canvas.Box(11, 2, 14, 15, kBlue);
      break;
    }
    case TPicture::Stop:
      canvas.Box(3, 3, 13, 13, kRed);
      break;
    case TPicture::Pause:
      // The bars take columns 3 to 6 and 9 to 12, leaving a gap of two.
      canvas.Box(3, 2, 7, 15, kBlue);
      canvas.Box(9, 2, 13, 15, kBlue);
      break;
    case TPicture::HomePage: {
      const POINT roof[] = {{8, 1}, {15, 8}, {1, 8}};
      canvas.Polygon(roof, 3, kRed);
      canvas.Box(3, 8, 13, 15, kBrown);
      // The door comes after the wall, or the wall would cover it.
      canvas.Box(7, 10, 10, 15, kWhite);
      break;
    }
    case TPicture::About:
      canvas.Disc(1, 1, 15, 15, kBlue);
      // The stem takes rows 7 to 11 and the dot rows 4 to 5, so blue row 6 separates them.
      canvas.Box(7, 7, 9, 12, kWhite);
      canvas.Box(7, 4, 9, 6, kWhite);
      break;
  }
  return canvas.Finish();
}

}  // namespace sorvik::win32
