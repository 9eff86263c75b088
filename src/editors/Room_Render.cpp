/*
 * Draws a room into a QImage for the room editor and the minimap. Render starts from white or from
 * a transparency backdrop that is kept between calls and rebuilt only when the size changes. It
 * then draws the room colour and background layers, and asks the spatial index only for the
 * elements over the visible room rectangle. Tiles and instances are drawn in the order the index
 * returns them, followed by foreground layers, red outlines, the grid and the view frames. The XOR
 * helpers draw the grid lines, which show on any picture and vanish when drawn twice.
 */
#include "editors/Room_Render.h"

#include "imaging/Bitmap32_Class.h"
#include "model/Resource_List.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace editors {

namespace {

constexpr int kNoSpriteSize = 16;
constexpr double kSmallestGridCell = 8.0;
// Only the three colour bytes of a QRgb are set, so XOR leaves the alpha byte alone: 0xFF102030
// becomes 0xFFEFDFCF, and a second XOR gives back 0xFF102030.
constexpr QRgb kInvert = 0x00FFFFFFu;

// Inverts the colour of one pixel, keeping its alpha, so a line shows on any picture and a
// second pass takes it away.
void XorPixel(QImage& image, int x, int y) {
  if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) {
    return;
  }
  // Reading the scanline as QRgb needs a 32-bit format; every picture made in this file is
  // Format_ARGB32.
  auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
  row[x] ^= kInvert;
}

// A line of slope `dydx` through (x0, y0), one pixel per column from column xa to xb, in view
// pixels; columns outside the picture are skipped without work.
void XorDiagonal(QImage& image, double x0, double y0, double dydx, double xa, double xb, double ylo,
                 double yhi) {
  // Only whole columns inside [xa, xb] are visited, clipped to the picture: xa = 2.3 and xb = 10.7
  // give columns 3 to 10.
  const int from = std::max(0, static_cast<int>(std::ceil(xa)));
  const int to = std::min(image.width() - 1, static_cast<int>(std::floor(xb)));
  for (int x = from; x <= to; ++x) {
    const double y = y0 + (x - x0) * dydx;
    // ylo and yhi keep the line inside the visible room area, so the diagonal stops at the room's
    // top and bottom edges.
    if (y >= ylo && y <= yhi) {
      XorPixel(image, x, static_cast<int>(std::floor(y)));
    }
  }
}

}  // namespace

void XorRow(QImage& image, int y, int x0, int x1) {
  if (y < 0 || y >= image.height()) {
    return;
  }
  // After clipping, x0 may pass x1, for example when the row lies wholly left of the picture; the
  // loop then does nothing.
  x0 = std::max(x0, 0);
  x1 = std::min(x1, image.width() - 1);
  auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
  for (int x = x0; x <= x1; ++x) {
    row[x] ^= kInvert;
  }
}

void XorColumn(QImage& image, int x, int y0, int y1) {
  if (x < 0 || x >= image.width()) {
    return;
  }
  // Unlike a row, a column touches one pixel in each scanline, so each pixel is reached through
  // its own scanLine call.
  y0 = std::max(y0, 0);
  y1 = std::min(y1, image.height() - 1);
  for (int y = y0; y <= y1; ++y) {
    reinterpret_cast<QRgb*>(image.scanLine(y))[x] ^= kInvert;
  }
}

// Draws `width` nested one-pixel rings, each one pixel further inside, and stops once a ring has
// no area. The rows take the full width and the columns skip both corner rows, so no pixel is
// inverted twice. A second inversion would cancel the first and leave gaps, for example in a ring
// one or two pixels high.
void XorOutline(QImage& image, const QRect& r, int width) {
  for (int i = 0; i < width; ++i) {
    const QRect ring = r.adjusted(i, i, -i, -i);
    if (ring.width() <= 0 || ring.height() <= 0) {
      return;
    }
    XorRow(image, ring.top(), ring.left(), ring.right());
    if (ring.height() > 1) {
      XorRow(image, ring.bottom(), ring.left(), ring.right());
    }
    if (ring.height() > 2) {
      XorColumn(image, ring.left(), ring.top() + 1, ring.bottom() - 1);
      if (ring.width() > 1) {
        XorColumn(image, ring.right(), ring.top() + 1, ring.bottom() - 1);
      }
    }
  }
}

namespace {

// Maps the element's room box to view pixels as floor(v * zoom) - offset. It is clamped to plus or
// minus 1e9 before the int cast, so huge int64 coordinates cannot overflow. The -1 makes right and
// bottom exclusive for QRect's inclusive corner: left 10, right 42, zoom 2 and offset 0 give x
// from 20 to 83.
QRect Zoomed(const CRoomIndex::RElement& e, float zoom, QPoint offset) {
  const auto at = [&](std::int64_t v, int off) {
    return static_cast<int>(std::clamp(std::floor(static_cast<double>(v) * zoom) - off, -1e9, 1e9));
  };
  return QRect(QPoint(at(e.left, offset.x()), at(e.top, offset.y())),
               QPoint(at(e.right, offset.x()) - 1, at(e.bottom, offset.y()) - 1));
}

void DrawInstance(QImage& target, const model::CRoom& room, const CRoomIndex::RElement& element,
                  float zoom, QPoint offset, const model::RRoomDrawContext& context,
                  bool noSprite) {
  const model::RInstance& inst = room.r_instance[static_cast<std::size_t>(element.item.index)];
  // An instance whose object has a sprite is drawn by the room itself. Otherwise the placeholder
  // is stretched over its box when noSprite is set, and nothing is drawn when it is not.
  if (context.sprites.Exists(context.lookup.ObjectSprite(inst.index))) {
    room.DrawItem(target, element.item, offset.x(), offset.y(), zoom, context);
  } else if (noSprite) {
    QPainter painter(&target);
    painter.drawImage(Zoomed(element, zoom, offset), NoSpriteImage());
  }
}

}  // namespace

const QImage& NoSpriteImage() {
  // Built once, on the first call, and then returned by reference for the rest of the program.
  static const QImage image = [] {
    QImage made(kNoSpriteSize, kNoSpriteSize, QImage::Format_ARGB32);
    made.fill(QColor(255, 255, 255));
    QPainter painter(&made);
    painter.setPen(QColor(0, 0, 160));
    painter.drawRect(0, 0, kNoSpriteSize - 1, kNoSpriteSize - 1);
    painter.setBrush(QColor(64, 96, 224));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(3, 3, 10, 10));
    painter.setPen(QColor(255, 255, 255));
    painter.drawText(QRect(0, 0, kNoSpriteSize, kNoSpriteSize), Qt::AlignCenter,
                     QStringLiteral("?"));
    return made;
  }();
  return image;
}

void DrawRoomGrid(QImage& target, QPoint offset, float zoom, QSize room, int hsnap, int vsnap,
                  bool isometric) {
  // Cell sizes in view pixels. A grid of hsnap 16 at zoom 0.25 has 4-pixel cells and is not drawn
  // at all.
  const double hs = hsnap * static_cast<double>(zoom);
  const double vs = vsnap * static_cast<double>(zoom);
  if (hs < kSmallestGridCell || vs < kSmallestGridCell) {
    return;
  }
  // The room's area in view pixels, within the picture.
  const double left = -offset.x();
  const double top = -offset.y();
  const double right = room.width() * static_cast<double>(zoom) - offset.x();
  const double bottom = room.height() * static_cast<double>(zoom) - offset.y();
  // The room rectangle is intersected with the picture, so the loops below only visit on-screen
  // lines.
  const double viewRight = std::min(right, static_cast<double>(target.width()));
  const double viewBottom = std::min(bottom, static_cast<double>(target.height()));
  const double viewLeft = std::max(left, 0.0);
  const double viewTop = std::max(top, 0.0);
  // The room lies wholly outside the picture.
  if (viewRight <= viewLeft || viewBottom <= viewTop) {
    return;
  }
  if (!isometric) {
    // Gives the index of the first line at or after the view edge, and never a negative one: left
    // -100, viewLeft 0 and hs 32 give ceil(100 / 32) = 4, so the first line is at x = -100 + 128 =
    // 28.
    const auto firstLine = [](double start, double from, double step) {
      return std::max(0.0, std::ceil((from - start) / step));
    };
    for (double k = firstLine(left, viewLeft, hs);; ++k) {
      const double x = std::floor(left + k * hs);
      // The loop stops past the view or past the room edge. A line on the edge itself is still
      // drawn: width 640 with hsnap 32 reaches k = 20, and 640 is not past 640.
      if (x > viewRight || k * hsnap > room.width()) {
        break;
      }
      XorColumn(target, static_cast<int>(x), static_cast<int>(viewTop),
                static_cast<int>(std::ceil(viewBottom)) - 1);
    }
    for (double k = firstLine(top, viewTop, vs);; ++k) {
      const double y = std::floor(top + k * vs);
      if (y > viewBottom || k * vsnap > room.height()) {
        break;
      }
      XorRow(target, static_cast<int>(y), static_cast<int>(viewLeft),
             static_cast<int>(std::ceil(viewRight)) - 1);
    }
    return;
  }
  // The diamonds of all cells join into two families of diagonals through the middles of the
  // cells' sides: u - v = c and u + v = c with u = x / hs, v = y / vs and c half a cell from a
  // whole number. Only the diagonals crossing the visible part are drawn.
  const double slope = vs / hs;
  // The visible area in cell units, measured from the room origin.
  const double u0 = (viewLeft - left) / hs;
  const double u1 = (viewRight - left) / hs;
  const double v0 = (viewTop - top) / vs;
  const double v1 = (viewBottom - top) / vs;
  // Along a line v = u - c, u - v ranges over [u0 - v1, u1 - v0] within the visible box, so these
  // c values are exactly the lines crossing it. With u0 = 0, u1 = 3, v0 = 0 and v1 = 2, c runs
  // -1.5, -0.5, 0.5, 1.5 and 2.5.
  for (double c = std::floor(u0 - v1) + 0.5; c <= u1 - v0; c += 1.0) {
    // v = u - c.
    XorDiagonal(target, left + c * hs, top, slope, viewLeft, viewRight, viewTop, viewBottom);
  }
  // Here u + v ranges over [u0 + v0, u1 + v1]. Each line meets u = 0 at v = c, which is the point
  // (left, top + c * vs) passed below.
  for (double c = std::floor(u0 + v0) + 0.5; c <= u1 + v1; c += 1.0) {
    // v = c - u.
    XorDiagonal(target, left, top + c * vs, -slope, viewLeft, viewRight, viewTop, viewBottom);
  }
}

// The target is replaced whole. The backdrop is deep-copied, so drawing never reaches the cached
// m_backdrop.
void CRoomRenderer::Render(QImage& target, model::CRoom& room, const CRoomIndex& index,
                           const RRoomRender& what, const model::RRoomDrawContext& context) {
  if (!what.backdrop) {
    target = QImage(what.size, QImage::Format_ARGB32);
    target.fill(Qt::white);
  } else {
    if (m_backdrop.size() != what.size) {
      m_backdrop = imaging::TransparencyBackdropImage(what.size.width(), what.size.height())
                       .convertToFormat(QImage::Format_ARGB32);
    }
    target = m_backdrop.copy();
  }
  // A null image, as made for an empty size, gets nothing drawn on it.
  if (target.isNull()) {
    return;
  }
  const int xoff = what.offset.x();
  const int yoff = what.offset.y();
  const double zoom = what.zoom;
  room.DrawColor(target, xoff, yoff, zoom, context);
  if (what.backgrounds) {
    room.DrawBackgrounds(target, false, xoff, yoff, zoom, context);
  }
  // Converts a view pixel to a room coordinate: floor for the start, ceil for the end, and one
  // more unit beyond so partly visible elements count. Offset 100, zoom 2 and width 300 query x
  // from 50 to 201.
  const auto roomAt = [zoom](int view, bool up) {
    const double v = view / zoom;
    return static_cast<std::int64_t>(up ? std::ceil(v) : std::floor(v));
  };
  const std::vector<int> visible = index.Query(roomAt(xoff, false), roomAt(yoff, false),
                                               roomAt(xoff + what.size.width(), true) + 1,
                                               roomAt(yoff + what.size.height(), true) + 1);
  std::vector<int> outlined;
  for (const int at : visible) {
    const CRoomIndex::RElement& element = index.Elements()[static_cast<std::size_t>(at)];
    if (element.item.tile) {
      // A tile is drawn when all layers are shown or its depth is the one chosen layer.
      if (what.tiles ||
          room.r_tile[static_cast<std::size_t>(element.item.index)].depth == what.onlyLayer) {
        room.DrawItem(target, element.item, xoff, yoff, zoom, context);
      }
      continue;
    }
    const model::RInstance& inst = room.r_instance[static_cast<std::size_t>(element.item.index)];
    // With `invisible` off, instances of objects that are not visible are skipped.
    if (!what.objects || (!what.invisible && !context.lookup.ObjectVisible(inst.index))) {
      continue;
    }
    DrawInstance(target, room, element, what.zoom, what.offset, context, what.noSprite);
    // Outlines are gathered here and drawn after the foregrounds, so they lie over everything.
    if (what.highlightCode && !inst.code.isEmpty()) {
      outlined.push_back(at);
    }
  }
  if (what.foregrounds) {
    room.DrawBackgrounds(target, true, xoff, yoff, zoom, context);
  }
  if (!outlined.empty()) {
    QPainter painter(&target);
    painter.setPen(QPen(QColor(255, 0, 0), 5));
    for (const int at : outlined) {
      painter.drawRect(
          Zoomed(index.Elements()[static_cast<std::size_t>(at)], what.zoom, what.offset));
    }
  }
  // Isometric rooms always show their grid. Snaps are clamped to 1..999 before use.
  if (what.grid || room.r_isometric) {
    DrawRoomGrid(target, what.offset, what.zoom, QSize(room.r_width, room.r_height),
                 std::clamp(room.r_hsnap, 1, 999), std::clamp(room.r_vsnap, 1, 999),
                 room.r_isometric);
  }
  if (what.views && room.r_enableviews) {
    QPainter painter(&target);
    painter.setBrush(Qt::NoBrush);
    // Each visible view is drawn twice: a 3-pixel black frame, then a 1-pixel white one inside it,
    // so the frame shows on light and dark pictures.
    for (const QColor& colour : {QColor(0, 0, 0), QColor(255, 255, 255)}) {
      painter.setPen(QPen(colour, colour == QColor(0, 0, 0) ? 3 : 1));
      for (const model::RView& view : room.r_view) {
        if (view.visible) {
          painter.drawRect(QRectF(view.xview * zoom - xoff, view.yview * zoom - yoff,
                                  view.wview * zoom, view.hview * zoom));
        }
      }
    }
  }
}

// The smaller ratio lets the whole room fit: 1024 x 768 into 200 x 200 gives min(0.195, 0.260) =
// 0.195. An empty room or size gives 0.
double CRoomRenderer::MinimapScale(const model::CRoom& room, QSize size) {
  if (room.r_width <= 0 || room.r_height <= 0 || size.isEmpty()) {
    return 0;
  }
  return std::min(static_cast<double>(size.width()) / room.r_width,
                  static_cast<double>(size.height()) / room.r_height);
}

QImage CRoomRenderer::Minimap(model::CRoom& room, const CRoomIndex& index, QSize size,
                              const model::RRoomDrawContext& context) {
  const double scale = MinimapScale(room, size);
  // The negated test also rejects a NaN scale.
  if (!(scale > 0)) {
    return {};
  }
  // Sizes are truncated and kept at least 1: the example above gives 200 x 150.
  const QSize shown(std::max(1, static_cast<int>(room.r_width * scale)),
                    std::max(1, static_cast<int>(room.r_height * scale)));
  QImage map(shown, QImage::Format_ARGB32);
  map.fill(QColor(0, 0, 0));
  room.DrawColor(map, 0, 0, scale, context);
  room.DrawBackgrounds(map, false, 0, 0, scale, context);
  // The whole room is queried, and every instance is drawn regardless of visibility, with the
  // placeholder when its object has no sprite.
  for (const int at : index.Query(0, 0, room.r_width, room.r_height)) {
    const CRoomIndex::RElement& element = index.Elements()[static_cast<std::size_t>(at)];
    if (element.item.tile) {
      room.DrawItem(map, element.item, 0, 0, scale, context);
    } else {
      DrawInstance(map, room, element, static_cast<float>(scale), QPoint(0, 0), context, true);
    }
  }
  room.DrawBackgrounds(map, true, 0, 0, scale, context);
  return map;
}

}  // namespace editors
