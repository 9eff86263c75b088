/*
 * Implements the editor's mouse tools, each a DM_ class whose Draw_Start, Draw_Down, Draw_Move and
 * Draw_Up handlers edit ed.TheBitmap and then repaint only the touched rectangle through
 * ed.DrawImagePart or ed.Changed. Tools that show a preview while dragging first restore the last
 * preview rectangle from the editor snapshot (RestoreFromSnapshot(rlast)), draw the new state, and
 * keep its rectangle in rlast for the next step. Brush tools lay dabs into a picture-sized overlay
 * and composite that overlay over freshly restored picture areas. The selection tool keeps an
 * undecorated copy of the picture (bm_orig), a selection mask and a lifted piece (bm_select), and
 * moves through selmode states 0 to 5. Most handlers call ed.Backup_Save before the first change
 * of a stroke and stop when it returns false.
 */
#include "imaging/Image_Tools.h"

#include "imaging/Bitmap32_Effects.h"
#include "imaging/Image_Editor.h"
#include "platform/Platform_Ui.h"

#include <algorithm>
#include <cmath>

namespace imaging {

namespace {

// Coordinates are inclusive, so the far edges are s_w - 1 and s_h - 1; an intersection RectEmpty
// rejects, e.g. r = {-5, -5, -1, -1} giving {0, 0, -1, -1}, becomes kNoRect32.
TRect32 Clip(const TRect32& r, const TBitmap32& bm) {
  const TRect32 c{std::max(r.Left, 0), std::max(r.Top, 0), std::min(r.Right, bm.s_w - 1),
                  std::min(r.Bottom, bm.s_h - 1)};
  return RectEmpty(c) ? kNoRect32 : c;
}

// Orders two corners into a rectangle, e.g. (5, 2) and (1, 7) give {1, 2, 5, 7}.
TRect32 Box(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

// Sets the alpha byte to 0xFF and keeps the colour bytes.
TColor32 Opaque(TColor32 c) {
  return c | 0xFF000000u;
}

std::int32_t RoundHalfEven(double v) {
  // Under the default rounding mode std::nearbyint rounds ties to even, so 2.5 gives 2 and 3.5
  // gives 4.
  return static_cast<std::int32_t>(std::nearbyint(v));
}

// Steps from (x0, y0) towards (x1, y1) every `step` pixels, both ends included when the
// distance is a multiple of it; positions rounded half to even.
template <typename F>
void Walk(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, double step, F f) {
  const double dx = x1 - x0;
  const double dy = y1 - y0;
  const double d = std::hypot(dx, dy);
  // Example: (0, 0) to (3, 4) with step 2 gives d = 5 and n = 2, so t is 0, 0.4 and 0.8 and f sees
  // (0, 0), (1, 2) and (2, 3); the end is missed because 5 is not a multiple of 2. With d = 0 f is
  // called once, at the start.
  const auto n = static_cast<std::int64_t>(std::floor(d / step));
  for (std::int64_t i = 0; i <= n; ++i) {
    const double t = d > 0 ? static_cast<double>(i) * step / d : 0;
    f(RoundHalfEven(x0 + dx * t), RoundHalfEven(y0 + dy * t));
  }
}

// Settings of the drawing module for a figure of the editor.
TDrawSettings& FigureSettings(const CImageEditor& ed, TColor32 pen, TColor32 fill,
                              std::int32_t width) {
  // The returned reference is the shared object from DrawSettings, so every call overwrites the
  // values the previous figure left, and fields not set here keep whatever earlier callers stored.
  TDrawSettings& s = DrawSettings();
  s.penColor = pen;
  s.fillColor = fill;
  s.penWidth = width;
  s.antiAliased = ed.AntiAlias;
  s.blendMode = ed.DrawMode;
  return s;
}

}  // namespace

// The empty defaults let a tool override only the mouse events it reacts to.
void DM_Base::Draw_Down(std::int32_t, std::uint32_t, std::int32_t, std::int32_t) {}
void DM_Base::Draw_Move(std::int32_t, std::uint32_t, std::int32_t, std::int32_t) {}
void DM_Base::Draw_Up(std::int32_t, std::uint32_t, std::int32_t, std::int32_t) {}

// NoteTool is called last so the editor sees the hint, cursor name and option group bits together.
void DM_Base::Show(const QString& hint, const QString& cursor, std::uint32_t groups) {
  ed.DrawHint = hint;
  ed.ToolCursor = cursor;
  ed.Groups = groups;
  ed.NoteTool();
}

// Only kRightButton selects RightColor; every other button value uses LeftColor. OtherColor below
// is the mirror and serves as the second (fill) colour.
TColor32 DM_Base::ButtonColor(std::int32_t button) const {
  return button == kRightButton ? ed.RightColor : ed.LeftColor;
}

TColor32 DM_Base::OtherColor(std::int32_t button) const {
  return button == kRightButton ? ed.LeftColor : ed.RightColor;
}

// The colour picker.

void DM_GetColor::Draw_Start() {
  Show(QStringLiteral("Pick a color with the mouse"), QStringLiteral("PICK_CURSOR"), 0);
}

void DM_GetColor::Draw_Down(std::int32_t button, std::uint32_t, std::int32_t x, std::int32_t y) {
  // A negative button means the mouse moves without a pressed button; a press stores the pixel
  // under the cursor into that button's colour slot.
  if (button >= 0) {
    ed.SetColor32(button == kRightButton, ed.TheBitmap.GetPixel(x, y));
  }
}

void DM_GetColor::Draw_Move(std::int32_t button, std::uint32_t shift, std::int32_t x,
                            std::int32_t y) {
  // Dragging keeps picking, so the colour follows the cursor while the button is held.
  Draw_Down(button, shift, x, y);
}

// Fill and colour change.

void DM_Fill::Draw_Start() {
  Show(QStringLiteral("Flood filling a region"), QStringLiteral("FILL_CURSOR"),
       kGroupTolerance | kGroupColorMode);
}

void DM_Fill::Draw_Down(std::int32_t button, std::uint32_t, std::int32_t x, std::int32_t y) {
  const TBitmap32& bm = ed.TheBitmap;
  // Backup_Save is tested last, so a click outside the picture returns before a backup is made.
  if (button < 0 || x < 0 || y < 0 || x >= bm.s_w || y >= bm.s_h || !ed.Backup_Save()) {
    return;
  }
  TDrawSettings& s = DrawSettings();
  s.penColor = ButtonColor(button);
  s.blendMode = ed.DrawMode;
  // FloodFill returns the rectangle it changed, and only that part is repainted.
  const TRect32 r = FloodFill(ed.TheBitmap, x, y, ed.FillTolerance, ed.FillColorOnly, s);
  ed.IsChanged = true;
  ed.DrawImagePart(r);
}

void DM_ChangeColor::Draw_Start() {
  Show(QStringLiteral("Click on the pixel whose color to change"), QStringLiteral("CHANGE_CURSOR"),
       kGroupTolerance | kGroupColorMode);
}

void DM_ChangeColor::Draw_Down(std::int32_t button, std::uint32_t, std::int32_t x, std::int32_t y) {
  const TBitmap32& bm = ed.TheBitmap;
  if (button < 0 || x < 0 || y < 0 || x >= bm.s_w || y >= bm.s_h || !ed.Backup_Save()) {
    return;
  }
  // The replacement is not limited to a region around the click and returns no rectangle, so the
  // whole image is repainted afterwards.
  ReplaceColor(ed.TheBitmap, bm.GetPixel(x, y), ButtonColor(button), ed.DrawMode == kBlendCopy,
               !ed.FillColorOnly, ed.FillTolerance);
  ed.IsChanged = true;
  ed.DrawImage();
}

// Lines and shapes.

QPoint EightDirections(std::int32_t x0, std::int32_t y0, std::int32_t x, std::int32_t y) {
  // Snaps (x, y) to a horizontal, vertical or 45-degree ray from (x0, y0). When the smaller offset
  // is under half the larger one the point goes onto the axis, e.g. (10, 3) from the origin gives
  // (10, 0); otherwise both offsets take the larger size with their signs, e.g. (10, 6) gives (10,
  // 10). The 64-bit differences keep the subtraction from overflowing.
  const std::int64_t dx = std::int64_t{x} - x0;
  const std::int64_t dy = std::int64_t{y} - y0;
  const std::int64_t big = std::max(std::abs(dx), std::abs(dy));
  const std::int64_t small = std::min(std::abs(dx), std::abs(dy));
  if (2 * small < big) {
    return std::abs(dx) >= std::abs(dy) ? QPoint(x, y0) : QPoint(x0, y);
  }
  const auto along = [big](std::int64_t d) { return d < 0 ? -big : big; };
  return {static_cast<int>(x0 + along(dx)), static_cast<int>(y0 + along(dy))};
}

void DM_Drag::Draw_Down(std::int32_t button, std::uint32_t, std::int32_t x, std::int32_t y) {
  // The backup is taken once per press; clearing rlast makes the first move restore nothing.
  if (button < 0 || !ed.Backup_Save()) {
    return;
  }
  m_button = button;
  xstart = x;
  ystart = y;
  rlast = kNoRect32;
}

void DM_Line::Draw_Start() {
  Show(QStringLiteral("Draw a line. <Shift> for diagonal"), QStringLiteral("LINE_CURSOR"),
       kGroupLine | kGroupColorMode);
}

void DM_Line::Draw_Move(std::int32_t button, std::uint32_t shift, std::int32_t x, std::int32_t y) {
  // A non-negative m_button shows that a press was accepted and started the drag.
  if (button < 0 || m_button < 0) {
    return;
  }
  const QPoint end = (shift & kShift) != 0 ? EightDirections(xstart, ystart, x, y) : QPoint(x, y);
  // Restoring rlast erases the previous preview line, and repainting the union of the old and new
  // rectangles updates both places; the pen width DrawSize * 2 + 1 is always odd, e.g. DrawSize 2
  // gives 5 pixels.
  ed.RestoreFromSnapshot(rlast);
  const TRect32 r = DrawLine(
      ed.TheBitmap, xstart, ystart, end.x(), end.y(), ed.LineStyle,
      FigureSettings(ed, ButtonColor(m_button), OtherColor(m_button), ed.DrawSize * 2 + 1));
  ed.IsChanged = true;
  ed.DrawImagePart(RectUnion(rlast, r));
  rlast = r;
}

void DM_Shape::Draw_Move(std::int32_t button, std::uint32_t shift, std::int32_t x, std::int32_t y) {
  if (button < 0 || m_button < 0) {
    return;
  }
  std::int64_t dx = std::int64_t{x} - xstart;
  std::int64_t dy = std::int64_t{y} - ystart;
  // Shift gives both offsets the larger magnitude with their own signs, making a square or circle,
  // e.g. dx = 10, dy = -4 becomes 10, -10.
  if ((shift & kShift) != 0) {
    const std::int64_t big = std::max(std::abs(dx), std::abs(dy));
    dx = dx < 0 ? -big : big;
    dy = dy < 0 ? -big : big;
  }
  const auto clamp = [](std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
  };
  const std::int32_t x2 = clamp(xstart + dx);
  const std::int32_t y2 = clamp(ystart + dy);
  // Ctrl makes the press point the centre by mirroring the far corner, e.g. start x 50 with dx 10
  // gives x1 = 40 and x2 = 60; clamp keeps the mirrored 64-bit sums inside the int32 range.
  const bool centred = (shift & kCtrl) != 0;
  const std::int32_t x1 = centred ? clamp(xstart - dx) : xstart;
  const std::int32_t y1 = centred ? clamp(ystart - dy) : ystart;
  const TColor32 pen = ButtonColor(m_button);
  // With an outline the other button's colour is the fill and the pen is DrawSize * 2 wide;
  // without one pen and fill share the button colour and the pen width is 0.
  TDrawSettings& s = ed.ShapeOutline
                         ? FigureSettings(ed, pen, OtherColor(m_button), ed.DrawSize * 2)
                         : FigureSettings(ed, pen, pen, 0);
  // kind is set by each shape's Draw_Start; any value other than 1 or 2 yields the rounded
  // rectangle.
  const std::int32_t figure = kind == 1   ? kShapeRectangle
                              : kind == 2 ? kShapeEllipse
                                          : kShapeRoundRect;
  ed.RestoreFromSnapshot(rlast);
  const TRect32 r = DrawShape(ed.TheBitmap, x1, y1, x2, y2, figure, ed.ShapeFill, s);
  ed.IsChanged = true;
  ed.DrawImagePart(RectUnion(rlast, r));
  rlast = r;
}

void DM_Rectangle::Draw_Start() {
  kind = 1;
  Show(QStringLiteral("Draw a rectangle. <Shift> for square"), QStringLiteral("RECT_CURSOR"),
       kGroupShape | kGroupColorMode);
}

void DM_Ellipse::Draw_Start() {
  kind = 2;
  Show(QStringLiteral("Draw an ellipse. <Shift> for circle"), QStringLiteral("CIRC_CURSOR"),
       kGroupShape | kGroupColorMode);
}

void DM_RoundRect::Draw_Start() {
  kind = 3;
  Show(QStringLiteral("Draw a rounded rectangle. <Shift> for square"),
       QStringLiteral("RRECT_CURSOR"), kGroupShape | kGroupColorMode);
}

// Polygons.

void DM_Polygon::Draw_Start() {
  Show(QStringLiteral("Draw a polygon. <Esc> to end"), QStringLiteral("POLYGON_CURSOR"),
       kGroupShape | kGroupColorMode);
}

void DM_Polygon::Draw_End() {
  // Only the point list is reset; what was drawn stays in the picture, and the next press starts a
  // new polygon with a new backup.
  n = 0;
  p.clear();
}

void DM_Polygon::Draw_Update() {
  // Redraws the polygon in progress, e.g. after a tool option changed.
  if (n > 0) {
    Draw();
  }
}

void DM_Polygon::Draw_Down(std::int32_t button, std::uint32_t, std::int32_t x, std::int32_t y) {
  if (button < 0) {
    return;
  }
  if (n == 0) {
    if (!ed.Backup_Save()) {
      return;
    }
    // The first press stores the start point, and the append below adds a second copy of it, so
    // after the first press n is 2 and the last point is the rubber-band vertex that Draw_Move
    // drags.
    p.assign(1, QPoint(x, y));
    n = 1;
    rlast = kNoRect32;
  }
  // but is updated on every press, so the button of the latest click decides the polygon's
  // colours.
  but = button;
  // Every later click fixes the moving vertex and appends a new one; once kMaxPoints is reached
  // clicks only move the last vertex.
  if (n < kMaxPoints) {
    p.emplace_back(x, y);
    ++n;
  }
  Draw();
}

void DM_Polygon::Draw_Move(std::int32_t button, std::uint32_t shift, std::int32_t x,
                           std::int32_t y) {
  if (button < 0 || n < 2) {
    return;
  }
  // Shift snaps the moving vertex relative to the previous fixed vertex rather than the first
  // point.
  const QPoint& before = p[static_cast<std::size_t>(n - 2)];
  p[static_cast<std::size_t>(n - 1)] =
      (shift & kShift) != 0 ? EightDirections(before.x(), before.y(), x, y) : QPoint(x, y);
  Draw();
}

void DM_Polygon::Draw() {
  const TColor32 pen = ButtonColor(but);
  // The outline pen is DrawSize * 2 + 1 wide here, like the line tool and unlike DM_Shape's
  // DrawSize * 2.
  TDrawSettings& s = ed.ShapeOutline ? FigureSettings(ed, pen, OtherColor(but), ed.DrawSize * 2 + 1)
                                     : FigureSettings(ed, pen, pen, 0);
  ed.RestoreFromSnapshot(rlast);
  const TRect32 r = DrawPolygon(ed.TheBitmap, p, ed.ShapeFill, s);
  ed.IsChanged = true;
  ed.DrawImagePart(RectUnion(rlast, r));
  rlast = r;
}

// Brushes.

TBitmap32 PaintBrush(std::int32_t size) {
  // Pixels are tested by squared distance in doubled coordinates from the centre (7.5, 7.5)
  // against kReach[size]. For size 1 (16) the offsets ±1 and ±3 pass except the corners (9 + 9 =
  // 18), giving a 4 by 4 block without corners; size 0 sets only pixel (8, 8), and DrawSize
  // outside 0..5 is clamped first.
  static constexpr std::int32_t kReach[] = {0, 16, 36, 92, 184, 256};
  size = std::clamp(size, 0, 5);
  TBitmap32 brush(16, 16);
  for (std::int32_t y = 0; y < 16; ++y) {
    for (std::int32_t x = 0; x < 16; ++x) {
      const bool in =
          size == 0 ? x == 8 && y == 8
                    : (2 * x - 15) * (2 * x - 15) + (2 * y - 15) * (2 * y - 15) <= kReach[size];
      if (in) {
        brush.SetPixel(x, y, 0xFFFFFFFFu);
      }
    }
  }
  return brush;
}

TBitmap32 SoftBrush() {
  TBitmap32 brush(64, 64);
  for (std::int32_t y = 0; y < 64; ++y) {
    for (std::int32_t x = 0; x < 64; ++x) {
      const double d = std::hypot(x - 31.5, y - 31.5);
      // Alpha falls by 8 per pixel of distance from the centre (31.5, 31.5): the four middle
      // pixels, at about 0.71, get trunc(241.3) = 241, and pixels about 31 or more away get 0.
      const auto alpha = static_cast<std::int32_t>(std::max(0.0, std::trunc(247 - 8 * d)));
      brush.SetPixel(x, y, (TColor32{static_cast<std::uint32_t>(alpha)} << 24) | 0x00FFFFFFu);
    }
  }
  return brush;
}

void DM_Brush::MakeDab(std::int32_t button, const TBitmap32& brush) {
  // The dab copies the brush's alpha shape and takes the button's colour bytes for every pixel.
  bm_brush = brush;
  const TColor32 colour = Opaque(ButtonColor(button)) & 0x00FFFFFFu;
  for (TColor32& pixel : bm_brush.s_data) {
    pixel = (pixel & 0xFF000000u) | colour;
  }
}

void DM_Brush::Draw_Down(std::int32_t button, std::uint32_t shift, std::int32_t x, std::int32_t y) {
  if (button < 0 || !ed.Backup_Save()) {
    return;
  }
  m_button = button;
  const TBitmap32& picture = ed.TheBitmap;
  // The overlay always matches the picture size; when the size is unchanged only the rectangle the
  // previous stroke touched is cleared, instead of the whole overlay.
  if (bm_overlay.s_w != picture.s_w || bm_overlay.s_h != picture.s_h) {
    bm_overlay = TBitmap32(picture.s_w, picture.s_h);
  } else if (!RectEmpty(m_drawn)) {
    bm_overlay.FillRect(m_drawn.Left, m_drawn.Top, m_drawn.Right - m_drawn.Left + 1,
                        m_drawn.Bottom - m_drawn.Top + 1, kTransparent32, kBlendCopy);
  }
  m_drawn = kNoRect32;
  Dab(x, y);
  const std::int32_t h = bm_brush.s_w / 2;
  // h is half the brush width, so the first repaint covers the brush square around the press
  // point.
  Put({x - h, y - h, x + h, y + h});
  xlast = xstart = x;
  ylast = ystart = y;
  // dir 0 means Shift was held and the axis is still undecided; -1 lets the stroke move freely.
  dir = (shift & kShift) != 0 ? 0 : -1;
}

void DM_Brush::Draw_Move(std::int32_t button, std::uint32_t, std::int32_t x, std::int32_t y) {
  if (button < 0 || m_button < 0) {
    return;
  }
  if (dir == 0) {
    // The axis is chosen once the cursor leaves the 3 by 3 area around the start: horizontal (1)
    // when |dx| >= |dy|, e.g. (+5, +2), otherwise vertical (2); the other coordinate is then held
    // at the start value.
    if (std::abs(x - xstart) <= 1 && std::abs(y - ystart) <= 1) {
      return;
    }
    dir = std::abs(x - xstart) < std::abs(y - ystart) ? 2 : 1;
  }
  if (dir == 1) {
    y = ystart;
  } else if (dir == 2) {
    x = xstart;
  }
  // Moves shorter than stepsize are skipped without updating xlast, so small moves add up until
  // one step is covered.
  if (std::hypot(x - xlast, y - ylast) < stepsize) {
    return;
  }
  // Walk includes its start point, so each segment begins with a dab at the previous end point;
  // the repaint box is the segment's bounds grown by h.
  Walk(xlast, ylast, x, y, stepsize, [this](std::int32_t px, std::int32_t py) { Dab(px, py); });
  const std::int32_t h = bm_brush.s_w / 2;
  const TRect32 box = Box(xlast, ylast, x, y);
  Put({box.Left - h, box.Top - h, box.Right + h, box.Bottom + h});
  xlast = x;
  ylast = y;
}

void DM_Brush::Dab(std::int32_t x, std::int32_t y) {
  const std::int32_t h = bm_brush.s_w / 2;
  // The dab's top-left is x - h, so an even 16-pixel brush covers x - 8 to x + 7.
  bm_overlay.Draw(x - h, y - h, bm_brush, kBlendNormal);
  m_drawn =
      Clip(RectUnion(m_drawn, {x - h, y - h, x - h + bm_brush.s_w - 1, y - h + bm_brush.s_h - 1}),
           bm_overlay);
}

void DM_Brush::Put(const TRect32& area) {
  const TRect32 r = Clip(area, ed.TheBitmap);
  if (RectEmpty(r)) {
    return;
  }
  // The area is restored from the snapshot before compositing, so the whole overlay is applied to
  // clean pixels each time and repeated repaints don't stack in the picture.
  ed.RestoreFromSnapshot(r);
  const std::int32_t w = r.Right - r.Left + 1;
  const std::int32_t h = r.Bottom - r.Top + 1;
  if (bmode == kBlendCopy) {
    ed.TheBitmap.ColorMaskedPart(r.Left, r.Top, bm_overlay, r.Left, r.Top, w, h,
                                 ButtonColor(m_button));
  } else {
    TBitmap32 part(w, h);
    part.DrawPart(0, 0, bm_overlay, r.Left, r.Top, w, h, kBlendCopy);
    // ColorAlpha / 2 over 127 scales each overlay alpha, e.g. ColorAlpha 255 gives 127 and leaves
    // alpha as is, while ColorAlpha 128 gives 64 and turns alpha 200 into 100.
    const std::uint32_t opacity = static_cast<std::uint32_t>(ed.ColorAlpha) / 2;
    for (TColor32& pixel : part.s_data) {
      const std::uint32_t alpha = (pixel >> 24) * opacity / 127;
      pixel = (pixel & 0x00FFFFFFu) | (alpha << 24);
    }
    ed.TheBitmap.Draw(r.Left, r.Top, part, bmode);
  }
  ed.IsChanged = true;
  ed.DrawImagePart(r);
}

void DM_Paint::Draw_Start() {
  Show(QStringLiteral("Draw on the image. <Shift> for a straight line"),
       QStringLiteral("PAINT_CURSOR"), kGroupColorMode);
}

void DM_Paint::Draw_Down(std::int32_t button, std::uint32_t shift, std::int32_t x, std::int32_t y) {
  if (button < 0) {
    return;
  }
  // The hard brush is rebuilt from the current DrawSize on each press and dabbed at every pixel of
  // the path.
  MakeDab(button, PaintBrush(ed.DrawSize));
  stepsize = 1;
  bmode = ed.DrawMode;
  DM_Brush::Draw_Down(button, shift, x, y);
}

namespace {

TBitmap32 SoftDab(std::int32_t hardness, std::int32_t side) {
  // The 64-pixel soft brush has its alpha scaled by hardness and is then resampled to side by side
  // pixels.
  TBitmap32 brush = SoftBrush();
  ScaleAlpha(brush, hardness);
  brush.Stretch(side, side, 3);
  return brush;
}

}  // namespace

void DM_Spray::Draw_Start() {
  Show(QStringLiteral("Spray paint on the image. <Shift> for a straight line"),
       QStringLiteral("SPRAY_CURSOR"), kGroupHardness | kGroupColorMode);
}

void DM_Spray::Draw_Down(std::int32_t button, std::uint32_t shift, std::int32_t x, std::int32_t y) {
  // Both tables are indexed by the clamped DrawSize, e.g. size 0 dabs 4 pixels at every pixel and
  // size 3 dabs 32 pixels every 4 pixels.
  static constexpr std::int32_t kSides[] = {4, 8, 16, 32, 48, 64};
  static constexpr double kSteps[] = {1, 2, 4, 4, 4, 4};
  if (button < 0) {
    return;
  }
  const std::int32_t size = std::clamp(ed.DrawSize, 0, 5);
  MakeDab(button, SoftDab(ed.SprayHardness, kSides[size]));
  stepsize = kSteps[size];
  bmode = ed.DrawMode;
  DM_Brush::Draw_Down(button, shift, x, y);
}

void DM_Erase::Draw_Start() {
  Show(QStringLiteral("Erase parts of the image. <Shift> for a straight line"),
       QStringLiteral("ERASE_CURSOR"), kGroupHardness);
}

void DM_Erase::Draw_Down(std::int32_t button, std::uint32_t shift, std::int32_t x, std::int32_t y) {
  static constexpr std::int32_t kSides[] = {0, 4, 8, 16, 32, 64};
  static constexpr double kSteps[] = {1, 1, 2, 4, 4, 4};
  if (button < 0) {
    return;
  }
  const std::int32_t size = std::clamp(ed.DrawSize, 0, 5);
  // Size 0 uses the one-pixel hard brush, as kSides[0] is 0, and the blend is always kBlendErase
  // whatever DrawMode holds.
  MakeDab(button, size == 0 ? PaintBrush(0) : SoftDab(ed.SprayHardness, kSides[size]));
  stepsize = kSteps[size];
  bmode = kBlendErase;
  DM_Brush::Draw_Down(button, shift, x, y);
}

// Text.

void DM_Text::Draw_Start() {
  Show(QStringLiteral("Click the mouse to start a new text"), QStringLiteral("TEXT_CURSOR"),
       kGroupFont | kGroupColorMode);
}

QSize DM_Text::GetTextSize() const {
  // Works on a copy of the shared settings so measuring changes no drawing state; '#' splits
  // lines, the width is the widest line and the height the sum of line heights.
  TDrawSettings s = DrawSettings();
  s.textFont = ed.DrawFont;
  std::int32_t w = 0;
  std::int32_t h = 0;
  for (const QString& line : text_str.split(QLatin1Char('#'))) {
    w = std::max(w, TextWidth(line, s));
    h += TextHeight(line, s);
  }
  return {w, h};
}

void DM_Text::DrawText(bool showbox) {
  TBitmap32& bm = ed.TheBitmap;
  const QSize size = GetTextSize();
  TDrawSettings& s = DrawSettings();
  s.penColor = text_but == kRightButton ? ed.RightColor : ed.LeftColor;
  s.textFont = ed.DrawFont;
  s.blendMode = ed.DrawMode;
  // r collects the frame and every line's rectangle, so the next call's restore removes this whole
  // drawing.
  ed.RestoreFromSnapshot(rlast);
  TRect32 r = kNoRect32;
  if (showbox) {
    // i % 8 gives dashes of four white pixels followed by four black ones along each side of the
    // frame.
    const auto dash = [&](std::int32_t x, std::int32_t y, std::int32_t i) {
      bm.SetPixel(x, y, i % 8 > 3 ? 0xFF000000u : 0xFFFFFFFFu);
    };
    for (std::int32_t i = 0; i <= size.width(); ++i) {
      dash(text_x + i, text_y, i);
      dash(text_x + i, text_y + size.height(), i);
    }
    for (std::int32_t i = 0; i <= size.height(); ++i) {
      dash(text_x, text_y + i, i);
      dash(text_x + size.width(), text_y + i, i);
    }
    r = Clip({text_x, text_y, text_x + size.width(), text_y + size.height()}, bm);
  }
  std::int32_t y = text_y;
  for (const QString& line : text_str.split(QLatin1Char('#'))) {
    const std::int32_t lineWidth = TextWidth(line, s);
    // DrawAlign 1 centres each line and 2 right-aligns it in the block, e.g. a 100-pixel block and
    // a 60-pixel line give offsets 20 and 40; any other value keeps it left.
    const std::int32_t x = text_x + (ed.DrawAlign == 1   ? (size.width() - lineWidth) / 2
                                     : ed.DrawAlign == 2 ? size.width() - lineWidth
                                                         : 0);
    r = RectUnion(r, DrawTextLine(bm, x, y, line, s));
    y += TextHeight(line, s);
  }
  ed.IsChanged = true;
  ed.DrawImagePart(RectUnion(rlast, r));
  rlast = r;
}

bool DM_Text::OverFrame(std::int32_t x, std::int32_t y) const {
  const QSize size = GetTextSize();
  // True only while a text is being placed, with the frame edges counting as inside.
  return text_drawing && x >= text_x && y >= text_y && x <= text_x + size.width() &&
         y <= text_y + size.height();
}

std::optional<QString> DM_Text::AskText(const QString& initial) const {
  // Callers keep the previous text when no string or an empty one comes back.
  return platform::Ui::Current().PromptText(
      QStringLiteral("Drawing a Text"), QStringLiteral("The Text (use # for newline):"), initial);
}

void DM_Text::Draw_End() {
  if (text_drawing) {
    // Drawing once more without the frame leaves only the text in the picture and ends placement.
    DrawText(false);
    text_drawing = false;
  }
}

void DM_Text::Draw_Update() {
  if (text_drawing) {
    DrawText(true);
  }
}

void DM_Text::Draw_Down(std::int32_t button, std::uint32_t, std::int32_t x, std::int32_t y) {
  if (button < 0) {
    return;
  }
  // Inside the frame the right button edits the text and the left one stores the grab offset so
  // dragging keeps the same point under the cursor.
  if (OverFrame(x, y)) {
    if (button == kRightButton) {
      if (const std::optional<QString> text = AskText(text_str); text && !text->isEmpty()) {
        text_str = *text;
      }
      DrawText(true);
    } else {
      text_xoff = x - text_x;
      text_yoff = y - text_y;
    }
    return;
  }
  // A press outside commits the current text first, then starts a new one at the click, offering
  // the previous string as the initial value; if no text is entered text_drawing stays false and
  // nothing is drawn.
  Draw_End();
  if (!ed.Backup_Save()) {
    return;
  }
  rlast = kNoRect32;
  text_but = button;
  text_x = x;
  text_y = y - 7;
  text_xoff = 0;
  text_yoff = 0;
  const std::optional<QString> text = AskText(text_str);
  if (text && !text->isEmpty()) {
    text_str = *text;
    text_drawing = true;
    DrawText(true);
  }
}

void DM_Text::Draw_Move(std::int32_t button, std::uint32_t, std::int32_t x, std::int32_t y) {
  // With a button held the text block follows the cursor; without one only the hint and cursor
  // change, keeping the current option groups.
  if (button >= 0) {
    if (text_drawing) {
      text_x = x - text_xoff;
      text_y = y - text_yoff;
      DrawText(true);
    }
    return;
  }
  if (OverFrame(x, y)) {
    Show(QStringLiteral("Left to move, Right to change text"), QStringLiteral("MOVE_CURSOR"),
         ed.Groups);
  } else {
    Show(QStringLiteral("Click the mouse to start a new text"), QStringLiteral("TEXT_CURSOR"),
         ed.Groups);
  }
}

// The selection tool.

namespace {

// The mask holds only kSelected or kTransparent32; Selected tests just the red byte.
constexpr TColor32 kSelected = 0xFFFFFFFFu;

}  // namespace

bool DM_Select::Selected(std::int32_t x, std::int32_t y) const {
  // Mask coordinates are those of the undisplaced picture; callers subtract xsel and ysel when the
  // piece has moved.
  return (bm_mask.GetPixel(x, y) & 0x00FF0000u) != 0;
}

void DM_Select::Draw_Start() {
  // selmode 0 means no selection; 1 a mask exists; 2 and 3 add to or remove from it while
  // dragging; 4 the lifted piece is being dragged; 5 it floats unmoved.
  selmode = 0;
  SetHintCursor(0, false);
}

void DM_Select::SetKind(std::int32_t kind) {
  // Kinds 1, 2 and 3 are rectangle, magic wand and spray, following the hint table below.
  selkind = std::clamp(kind, 1, 3);
  SetHintCursor(0, false);
}

void DM_Select::SetHintCursor(std::uint32_t shift, bool overSelection) {
  static const char* const kHints[3][3] = {
      {"Select a region with the mouse", "Add a region with the mouse",
       "Remove a region with the mouse"},
      {"Click to select with magic wand", "Click to add with magic wand",
       "Click to remove with magic wand"},
      {"Spray selection with the mouse", "Add selection by spraying",
       "Remove selection by spraying"}};
  static const char* const kCursors[3] = {"SRECT_CURSOR", "SWAND_CURSOR", "SSPRAY_CURSOR"};
  // The tolerance controls are shown only for the magic wand.
  const std::uint32_t groups = kGroupColorMode | (selkind == 2 ? kGroupTolerance : 0u);
  const bool any = selmode != 0;
  if (overSelection && (shift & (kShift | kCtrl)) == 0) {
    Show(QStringLiteral("Move with the mouse, <Right> for copy"), QStringLiteral("MOVE_CURSOR"),
         groups);
    return;
  }
  // Shift takes precedence over Ctrl, and both only matter once a selection exists; e.g. the wand
  // with selmode 1 and Ctrl gives "SWAND_CURSOR_M" and the remove hint.
  const int variant = any && (shift & kShift) != 0 ? 1 : any && (shift & kCtrl) != 0 ? 2 : 0;
  const QString cursor =
      QString::fromLatin1(kCursors[selkind - 1]) + (variant == 1   ? QStringLiteral("_P")
                                                    : variant == 2 ? QStringLiteral("_M")
                                                                   : QString());
  Show(QString::fromLatin1(kHints[selkind - 1][variant]), cursor, groups);
}

void DM_Select::StartSelection() {
  // bm_orig is the undecorated picture every Draw restores from, so it has to be taken before any
  // decoration is drawn.
  bm_orig = ed.TheBitmap;
  bm_mask = TBitmap32(ed.TheBitmap.s_w, ed.TheBitmap.s_h);
  m_maskBox = kNoRect32;
  xsel = 0;
  ysel = 0;
}

void DM_Select::MarkMask(const TRect32& r) {
  // Every mask write widens m_maskBox, so the loops over the mask only visit that box.
  m_maskBox = Clip(RectUnion(m_maskBox, r), bm_mask);
}

void DM_Select::BeginNew(std::int32_t button, std::uint32_t shift, std::int32_t x, std::int32_t y) {
  StartSelection();
  m_button = button;
  // Ctrl on the first press removes instead of adds; on a fresh empty mask nothing is selected
  // then.
  const bool cut = (shift & kCtrl) != 0;
  xstart = xlast = x;
  ystart = ylast = y;
  rnew = {x, y, x, y};
  switch (selkind) {
    case 1:
      // The rectangle is only previewed here; it goes into the mask on release in Draw_Up.
      selmode = cut ? 3 : 2;
      Draw(true, false, true);
      break;
    case 2:
      // The wand applies at once and needs no drag, so it goes straight to selmode 1.
      Fill(x, y, cut);
      selmode = 1;
      Draw(true, false, false);
      break;
    default:
      selmode = cut ? 3 : 2;
      Spray(x, y, cut);
      Draw(true, false, false);
      break;
  }
}

void DM_Select::Draw_Down(std::int32_t button, std::uint32_t shift, std::int32_t x,
                          std::int32_t y) {
  if (button < 0 || ed.TheBitmap.Empty()) {
    return;
  }
  m_button = button;
  if (selmode == 0) {
    BeginNew(button, shift, x, y);
    return;
  }
  if (selmode == 1) {
    // With a mask present, Shift adds and Ctrl removes a region; the wand applies at once and
    // stays in selmode 1, the other kinds enter selmode 2 or 3 for the drag.
    const bool add = (shift & kShift) != 0;
    const bool remove = !add && (shift & kCtrl) != 0;
    if (add || remove) {
      xstart = xlast = x;
      ystart = ylast = y;
      rnew = {x, y, x, y};
      if (selkind == 2) {
        Fill(x, y, remove);
        Draw(true, false, false);
      } else {
        selmode = add ? 2 : 3;
        if (selkind == 3) {
          Spray(x, y, remove);
        }
        Draw(true, false, selkind == 1);
      }
      return;
    }
    if (Selected(x, y)) {
      // Restoring bm_orig removes the marching ants before the backup, so they never reach the
      // picture or the backup.
      ed.TheBitmap = bm_orig;
      ed.Changed({0, 0, ed.TheBitmap.s_w - 1, ed.TheBitmap.s_h - 1});
      m_shown = kNoRect32;
      if (!ed.Backup_Save()) {
        return;
      }
      // The left button cuts the piece and leaves transparent pixels behind, any other button
      // copies it; bm_orig then holds the picture without the piece.
      CreateSelection(button == kLeftButton);
      bm_orig = ed.TheBitmap;
      xsel = 0;
      ysel = 0;
      // xsel is 0 here, so the grab offset is the press point itself.
      xoff = x;
      yoff = y;
      selmode = 4;
      ed.IsChanged = true;
      Draw(true, true, false);
      return;
    }
    // A plain click outside the mask removes the decorations and starts a new selection with the
    // modifiers ignored.
    Draw(false, false, false);
    BeginNew(button, 0, x, y);
    return;
  }
  if (selmode == 5) {
    if (Selected(x - xsel, y - ysel)) {
      // On the floating piece the right button first stamps a copy in place, after a backup, then
      // drags the piece on, leaving a copy behind.
      if (button == kRightButton) {
        if (!ed.Backup_Save()) {
          return;
        }
        Stamp();
      }
      xoff = x - xsel;
      yoff = y - ysel;
      selmode = 4;
      return;
    }
    // A press outside the floating piece stamps it into the picture and starts a new selection.
    Stamp();
    Draw(false, false, false);
    BeginNew(button, 0, x, y);
  }
}

void DM_Select::Draw_Move(std::int32_t button, std::uint32_t shift, std::int32_t x,
                          std::int32_t y) {
  if (button < 0) {
    // In selmode 5 the piece is displaced, so the test is shifted back by xsel and ysel.
    const bool over =
        (selmode == 1 && Selected(x, y)) || (selmode == 5 && Selected(x - xsel, y - ysel));
    SetHintCursor(shift, over);
    return;
  }
  switch (selmode) {
    case 2:
    case 3:
      if (selkind == 3) {
        // Spray strokes are walked pixel by pixel from the last point so fast moves leave no gaps.
        Walk(xlast, ylast, x, y, 1,
             [&](std::int32_t px, std::int32_t py) { Spray(px, py, selmode == 3); });
        xlast = x;
        ylast = y;
        Draw(true, false, false);
      } else {
        rnew = Box(xstart, ystart, x, y);
        Draw(true, false, true);
      }
      break;
    case 4:
      // E.g. a piece at xsel 5 grabbed at x 20 has xoff 15, so moving to x 25 puts it at xsel 10.
      xsel = x - xoff;
      ysel = y - yoff;
      Draw(true, true, false);
      break;
    default:
      break;
  }
}

void DM_Select::Draw_Up(std::int32_t button, std::uint32_t, std::int32_t, std::int32_t) {
  if (button < 0) {
    return;
  }
  // Only the rectangle kind writes into the mask here, since the wand and spray already changed it
  // during the press and moves.
  if (selmode == 2 || selmode == 3) {
    if (selkind == 1) {
      const TRect32 r = Clip(rnew, bm_mask);
      if (!RectEmpty(r)) {
        bm_mask.FillRect(r.Left, r.Top, r.Right - r.Left + 1, r.Bottom - r.Top + 1,
                         selmode == 2 ? kSelected : kTransparent32, kBlendCopy);
        MarkMask(r);
      }
    }
    selmode = 1;
    rnew = kNoRect32;
    Draw(true, false, false);
  } else if (selmode == 4) {
    selmode = 5;
    Draw(true, true, false);
  }
  // -1 marks that no drag is in progress.
  m_button = -1;
}

void DM_Select::Fill(std::int32_t x, std::int32_t y, bool cut) {
  // Regions are found on bm_orig, so marching ants or a displaced piece in the visible picture
  // never affect the wand; each reported run first..last in row is set or cleared.
  FloodRegion(bm_orig, x, y, ed.FillTolerance, ed.FillColorOnly,
              [&](std::int32_t first, std::int32_t last, std::int32_t row) {
                bm_mask.FillRect(first, row, last - first + 1, 1, cut ? kTransparent32 : kSelected,
                                 kBlendCopy);
                MarkMask({first, row, last, row});
              });
}

void DM_Select::Spray(std::int32_t x, std::int32_t y, bool cut) {
  // The radius is DrawSize squared, e.g. DrawSize 3 gives radius 9 in a 19 by 19 box, and DrawSize
  // 0 only the centre pixel; 64-bit maths keeps r * r from overflowing.
  const std::int64_t r = std::int64_t{ed.DrawSize} * ed.DrawSize;
  const TRect32 box = Clip({static_cast<std::int32_t>(x - r), static_cast<std::int32_t>(y - r),
                            static_cast<std::int32_t>(x + r), static_cast<std::int32_t>(y + r)},
                           bm_mask);
  for (std::int32_t j = box.Top; j <= box.Bottom; ++j) {
    for (std::int32_t i = box.Left; i <= box.Right; ++i) {
      const std::int64_t dx = x - i;
      const std::int64_t dy = y - j;
      if (dx * dx + dy * dy <= r * r) {
        bm_mask.SetPixel(i, j, cut ? kTransparent32 : kSelected);
      }
    }
  }
  // The whole clipped box widens m_maskBox even when pixels are cleared.
  MarkMask(box);
}

void DM_Select::CreateSelection(bool del) {
  // The piece is picture-sized and holds the selected pixels at their own coordinates, so moving
  // it only changes xsel and ysel.
  bm_select = TBitmap32(bm_mask.s_w, bm_mask.s_h);
  for (std::int32_t j = m_maskBox.Top; j <= m_maskBox.Bottom; ++j) {
    for (std::int32_t i = m_maskBox.Left; i <= m_maskBox.Right; ++i) {
      if (Selected(i, j)) {
        bm_select.SetPixel(i, j, ed.TheBitmap.GetPixel(i, j));
        if (del) {
          ed.TheBitmap.SetPixel(i, j, kTransparent32);
        }
      }
    }
  }
  if (del) {
    ed.Changed(m_maskBox);
  }
}

TRect32 DM_Select::SelectionBox() const {
  if (RectEmpty(m_maskBox)) {
    return kNoRect32;
  }
  return {m_maskBox.Left + xsel, m_maskBox.Top + ysel, m_maskBox.Right + xsel,
          m_maskBox.Bottom + ysel};
}

void DM_Select::Stamp() {
  // Blends the piece into bm_orig at its offset with DrawMode and makes that the picture, which
  // also drops all decorations; the repaint covers the last decorated area and the piece's box.
  if (bm_select.Empty()) {
    return;
  }
  const TRect32 box = SelectionBox();
  for (std::int32_t j = m_maskBox.Top; j <= m_maskBox.Bottom; ++j) {
    for (std::int32_t i = m_maskBox.Left; i <= m_maskBox.Right; ++i) {
      if (Selected(i, j)) {
        bm_orig.DrawPixel(i + xsel, j + ysel, bm_select.GetPixel(i, j), ed.DrawMode);
      }
    }
  }
  ed.TheBitmap = bm_orig;
  ed.Changed(RectUnion(m_shown, box));
  m_shown = kNoRect32;
}

void DM_Select::DrawSelect() {
  // Draws only into the visible picture, not bm_orig, so the next Draw erases it again.
  if (bm_select.Empty()) {
    return;
  }
  for (std::int32_t j = m_maskBox.Top; j <= m_maskBox.Bottom; ++j) {
    for (std::int32_t i = m_maskBox.Left; i <= m_maskBox.Right; ++i) {
      if (Selected(i, j)) {
        ed.TheBitmap.DrawPixel(i + xsel, j + ysel, bm_select.GetPixel(i, j), ed.DrawMode);
      }
    }
  }
}

void DM_Select::DrawMask() {
  const std::int32_t w = bm_mask.s_w;
  const std::int32_t h = bm_mask.s_h;
  for (std::int32_t j = m_maskBox.Top; j <= m_maskBox.Bottom; ++j) {
    for (std::int32_t i = m_maskBox.Left; i <= m_maskBox.Right; ++i) {
      if (!Selected(i, j)) {
        continue;
      }
      // Only edge pixels of the mask get marks: those on the picture border or with an unselected
      // 4-neighbour.
      const bool interior = i > 0 && j > 0 && i < w - 1 && j < h - 1 && Selected(i - 1, j) &&
                            Selected(i + 1, j) && Selected(i, j - 1) && Selected(i, j + 1);
      if (!interior) {
        // The phase runs along diagonals in eight-pixel stripes of four white and four black;
        // +100000 keeps the left operand non-negative while maskoff - i - j stays above -100000,
        // and DoTimer's increment of maskoff moves the stripes. Marks are drawn at the piece's
        // offset.
        const std::int64_t phase = (std::int64_t{maskoff} - j - i + 100000) % 8;
        ed.TheBitmap.SetPixel(i + xsel, j + ysel, phase > 3 ? 0xFF000000u : 0xFFFFFFFFu);
      }
    }
  }
}

void DM_Select::DrawRect() {
  const TRect32 r = rnew;
  const auto mark = [&](std::int32_t x, std::int32_t y) {
    const TColor32 c = ed.TheBitmap.GetPixel(x, y);
    // Opaque dark pixels (colour sum at most 384) get light grey and all others dark grey, so the
    // band contrasts with the picture.
    const bool light = Alpha32(c) >= 128 && Red32(c) + Green32(c) + Blue32(c) <= 384;
    ed.TheBitmap.SetPixel(x, y, light ? 0xFFC0C0C0u : 0xFF404040u);
  };
  const TRect32 c = Clip(r, ed.TheBitmap);
  if (RectEmpty(c)) {
    return;
  }
  // Sides outside the picture are skipped, and a one-row or one-column band is drawn once; the
  // vertical sides leave out the corner rows already drawn.
  for (std::int32_t x = c.Left; x <= c.Right; ++x) {
    if (r.Top >= 0) {
      mark(x, r.Top);
    }
    if (r.Bottom < ed.TheBitmap.s_h && r.Bottom != r.Top) {
      mark(x, r.Bottom);
    }
  }
  for (std::int32_t y = c.Top + 1; y < c.Bottom; ++y) {
    if (r.Left >= 0) {
      mark(r.Left, y);
    }
    if (r.Right < ed.TheBitmap.s_w && r.Right != r.Left) {
      mark(r.Right, y);
    }
  }
}

void DM_Select::Draw(bool showmask, bool showselect, bool showrect) {
  TBitmap32& bm = ed.TheBitmap;
  // A picture of another size than bm_orig, e.g. replaced meanwhile, is left untouched.
  if (bm_orig.s_w != bm.s_w || bm_orig.s_h != bm.s_h) {
    return;
  }
  // Only what was decorated last time and what is decorated now is rebuilt.
  const TRect32 now = Clip(
      RectUnion(showmask || showselect ? SelectionBox() : kNoRect32, showrect ? rnew : kNoRect32),
      bm);
  const TRect32 area = Clip(RectUnion(m_shown, now), bm);
  if (!RectEmpty(area)) {
    bm.DrawPart(area.Left, area.Top, bm_orig, area.Left, area.Top, area.Right - area.Left + 1,
                area.Bottom - area.Top + 1, kBlendCopy);
  }
  if (showselect) {
    DrawSelect();
  }
  if (showmask) {
    DrawMask();
  }
  if (showrect) {
    DrawRect();
  }
  // m_shown remembers what was decorated so the next call can restore it.
  m_shown = now;
  ed.Changed(area);
}

void DM_Select::DoTimer() {
  // maskoff advances on every tick, but only selmodes 1 and 5 redraw; 5 redraws the floating piece
  // as well.
  ++maskoff;
  if (selmode == 1) {
    Draw(true, false, false);
  } else if (selmode == 5) {
    Draw(true, true, false);
  }
}

void DM_Select::Draw_End() {
  // Selmodes 1 to 3 just lose their decorations; 4 and 5 stamp the lifted piece into the picture.
  if (selmode >= 1 && selmode <= 3) {
    Draw(false, false, false);
  } else if (selmode == 4 || selmode == 5) {
    Stamp();
  }
  selmode = 0;
}

void DM_Select::CutCopy(bool cut) {
  if (!CanCut()) {
    return;
  }
  // With only a mask, the piece is built first; a cut also removes its pixels after a backup and
  // makes that state the new bm_orig.
  if (selmode == 1) {
    Draw(false, false, false);
    if (cut && !ed.Backup_Save()) {
      return;
    }
    CreateSelection(cut);
    if (cut) {
      bm_orig = ed.TheBitmap;
      ed.IsChanged = true;
    }
  }
  // Only the visible part is copied; a transparent top-left pixel is marked with alpha 1, as
  // the clipboard would otherwise lose that the piece has alpha at all.
  if (!bm_select.Empty()) {
    const TRect32 box = bm_select.BoundingBox(0);
    // Right >= Left means the piece has a non-empty bounding box.
    if (box.Right >= box.Left) {
      TBitmap32 copy = bm_select;
      copy.Crop(0);
      if (Alpha32(copy.s_data[0]) == 0) {
        copy.s_data[0] |= 0x01000000u;
      }
      if (ed.WriteClipboard) {
        ed.WriteClipboard(copy);
      }
    }
  }
  if (cut) {
    // A cut swaps the piece for a fresh bitmap of the same size before ending the selection; a
    // copy keeps it and redraws the decorations, with the piece only when it floats.
    bm_select = TBitmap32(bm_select.s_w, bm_select.s_h);
    Draw_End();
  } else {
    Draw(true, selmode == 5, false);
  }
}

void DM_Select::Delete() {
  if (!CanCut()) {
    return;
  }
  if (selmode == 1) {
    Draw(false, false, false);
    if (!ed.Backup_Save()) {
      return;
    }
    CreateSelection(true);
    bm_orig = ed.TheBitmap;
  }
  ed.IsChanged = true;
  // The piece is replaced by a fresh mask-sized bitmap before Draw_End, as with cut.
  bm_select = TBitmap32(bm_mask.s_w, bm_mask.s_h);
  Draw_End();
}

void DM_Select::Paste() {
  if (!ed.ReadClipboard) {
    return;
  }
  std::optional<TBitmap32> picture = ed.ReadClipboard();
  if (!picture || picture->Empty()) {
    return;
  }
  // Reverses the alpha-1 mark CutCopy sets on the first pixel; a first pixel that really had alpha
  // 1 also ends up at 0.
  if (Alpha32(picture->s_data[0]) == 1) {
    picture->s_data[0] &= 0x00FFFFFFu;
  }
  PasteBitmap(*picture);
}

void DM_Select::PasteBitmap(const TBitmap32& bm) {
  Draw_End();
  TBitmap32& picture = ed.TheBitmap;
  if (picture.Empty() || bm.Empty()) {
    return;
  }
  bm_mask = TBitmap32(picture.s_w, picture.s_h);
  m_maskBox = kNoRect32;
  // The mask covers the pasted size at the top-left, and the piece is drawn at the origin of a
  // picture-sized bitmap to match the mask's coordinates.
  bm_mask.FillRect(0, 0, bm.s_w, bm.s_h, kSelected, kBlendCopy);
  MarkMask({0, 0, bm.s_w - 1, bm.s_h - 1});
  bm_select = TBitmap32(picture.s_w, picture.s_h);
  bm_select.Draw(0, 0, bm, kBlendCopy);
  // The view's top-left is divided by ScaleFactor with a factor of 100, e.g. XTop 200 and
  // ScaleFactor 200 put the piece at x 100, so it appears at the visible corner.
  xsel = RoundHalfEven(static_cast<double>(ed.XTop) * 100 / ed.ScaleFactor);
  ysel = RoundHalfEven(static_cast<double>(ed.YTop) * 100 / ed.ScaleFactor);
  selmode = 5;
  bm_orig = picture;
  if (!ed.Backup_Save()) {
    // When the backup fails the paste is dropped and selmode returns to 0 without drawing
    // anything.
    selmode = 0;
    return;
  }
  ed.IsChanged = true;
  Draw(true, true, false);
}

void DM_Select::SelectAll() {
  if (selmode != 0) {
    Draw_End();
  }
  if (ed.TheBitmap.Empty()) {
    return;
  }
  StartSelection();
  // The whole mask is selected, and selmode 1 makes it behave like a finished selection ready to
  // move, cut or copy.
  bm_mask.Fill(kSelected, kBlendCopy);
  MarkMask({0, 0, bm_mask.s_w - 1, bm_mask.s_h - 1});
  selmode = 1;
  Draw(true, false, false);
}

}  // namespace imaging
