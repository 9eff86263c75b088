#pragma once

#include "imaging/Bitmap32_Class.h"

#include <QFont>
#include <QPoint>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace imaging {

// The drawing module under the image editor's tools: lines, shapes, polygons, text and flood
// fill into one picture with the editor's colour rules.
//
// Every figure is first rasterised by our own scan converter into a coverage mask that marks
// each cell as pen, fill or nothing, and the mask is then turned into pixels: pen cells take the
// pen colour, fill cells the fill colour, put with the blend mode. With anti-aliasing the mask
// has 2 x 2 cells per pixel and a pixel mixes the colours of its covered cells. The rules the
// goldens pin:
// - Points are pixel indices; a cell belongs to a figure when its centre does.
// - A pen of width w is a disc of diameter w swept along the path with round ends, so straight
//   strokes are exactly w cells across; for an even width the extra cell of a line lies right of
//   or below its path, while a shape's far sides put it inside, so shapes stay symmetric. Width 0
//   draws as 1, on the doubled grid too: shapes drawn without an outline rely on that 1-cell pen to
//   cover their edge in the fill colour.
// - A 1-cell pen draws lines 8-connected without their end cell, one cell per step along the
//   longer axis. The outline of a rectangle, ellipse or rounded rectangle is then the cells of
//   its fill with a 4-neighbour outside it: closed, and symmetric like the figure.
// - A shape's box reaches from the smaller to the larger point, both included; an ellipse is
//   inscribed in it; a rounded rectangle has corner ellipses of 16 x 16 pixels, clamped to the
//   box. Polygons fill by the even-odd rule.
// - Work and memory grow with the part of the figure inside the picture, never with the
//   figure's size or the doubled picture; coordinates are clamped to ±2^28 first.
// Only text is drawn by the toolkit, white on opaque black, at round(points · 96 / 72) pixels
// whatever the screen, without sub-pixel anti-aliasing.

// The module's settings; one set per run (DrawSettings), which every call reads.
struct TDrawSettings {
  TColor32 penColor = 0xFF000000u;   // outlines, lines and text
  TColor32 fillColor = 0xFFFFFFFFu;  // fills and arrow heads
  std::int32_t penWidth = 1;
  std::int32_t blendMode = kBlendNormal;
  bool antiAliased = false;
  QFont textFont;
};
TDrawSettings& DrawSettings();

enum TShapeKind : std::int32_t { kShapeEllipse = 0, kShapeRectangle = 1, kShapeRoundRect = 2 };

// Line styles: 0 plain, 1 head at the end, 2 at the start, 3 at both.
inline constexpr std::int32_t kArrowEnd = 1;
inline constexpr std::int32_t kArrowStart = 2;
inline constexpr std::int32_t kArrowBoth = 3;

// Each returns the picture area it converted (the figure's box widened by the pen width and 2,
// clipped to the picture), Right < Left when that is empty; only pixels inside it may differ.
TRect32 DrawShape(TBitmap32& bm, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                  std::int32_t kind, bool filled, const TDrawSettings& s = DrawSettings());
// The end pixel is drawn too. A head is f = (pen width div 3)·12 + 12 pixels long and drawn only
// on lines longer than that, outlined in the pen colour and filled with the fill colour.
TRect32 DrawLine(TBitmap32& bm, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                 std::int32_t linestyle, const TDrawSettings& s = DrawSettings());
// One closed polygon through the points.
TRect32 DrawPolygon(TBitmap32& bm, const std::vector<QPoint>& points, bool filled,
                    const TDrawSettings& s = DrawSettings());
// One line of text with its top-left at (x, y) in the pen colour, its alpha scaled by the
// glyphs' coverage.
TRect32 DrawTextLine(TBitmap32& bm, std::int32_t x, std::int32_t y, const QString& text,
                     const TDrawSettings& s = DrawSettings());
std::int32_t TextWidth(const QString& text, const TDrawSettings& s = DrawSettings());
std::int32_t TextHeight(const QString& text, const TDrawSettings& s = DrawSettings());
// The font text is drawn in: the settings' font at its pixel size.
QFont DrawingFont(const TDrawSettings& s = DrawSettings());

// The distance between two colours as the fill and the magic wand measure it: with `coloronly`
// the mean difference of red, green and blue; otherwise alpha and the alpha-weighted colours.
std::int32_t FillDistance(TColor32 a, TColor32 b, bool coloronly);
// Calls `span(first, last, y)` for the row runs of the pixels 4-connected to (x, y) through
// pixels within `tolerance` of the start pixel's colour, each pixel once. Colours are compared
// before `span` sees them, so it may change the pixels it is given. By spans with a visited
// bitmap: no recursion, work and memory bounded by the picture. Nothing when (x, y) is outside.
void FloodRegion(const TBitmap32& bm, std::int32_t x, std::int32_t y, std::int32_t tolerance,
                 bool coloronly,
                 const std::function<void(std::int32_t, std::int32_t, std::int32_t)>& span);
// Puts the pen colour with the blend mode on the region; returns the box of the changed pixels.
TRect32 FloodFill(TBitmap32& bm, std::int32_t x, std::int32_t y, std::int32_t tolerance,
                  bool coloronly, const TDrawSettings& s = DrawSettings());

// The fill of an ellipse inscribed in the pixel box (x1, y1)–(x2, y2) (any order) on row y as
// the first and last column inside it, or nothing (first > last). The gradient fill shares it.
struct TSpan {
  std::int64_t first = 0;
  std::int64_t last = -1;
};
TSpan EllipseRowSpan(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                     std::int32_t y);

}  // namespace imaging
