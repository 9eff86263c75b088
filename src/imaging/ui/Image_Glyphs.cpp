/*
 * Draws the image editor's icons and cursors from small painting routines laid out on a 16-unit
 * square. ToolDrawing and CommandDrawing map a tool kind or a command name to such a routine, or
 * to an empty one for keys they do not know. The public glyph functions pass a routine to Cached,
 * which turns it into a QIcon through platform::DrawnIcon once per key and palette ink.
 * NamedCursor reuses the tool routines, painting one beside a cross-hair in a 32-pixel image, and
 * keeps each cursor it builds in its own static map by name.
 */
#include "imaging/ui/Image_Glyphs.h"

#include "imaging/Image_Editor.h"
#include "platform/Platform_Icons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <map>

namespace imaging {

namespace {

using platform::Drawing;

// Fixed fill colours shared by the routines; outlines are left to whatever pen the painter arrives
// with.
const QColor kPaper(250, 250, 250);
const QColor kBlue(70, 120, 210);
const QColor kRed(215, 70, 60);
const QColor kGreen(80, 170, 80);
const QColor kYellow(240, 200, 70);

void Pencil(QPainter& p) {
  p.setBrush(kYellow);
  p.drawPolygon(QPolygonF{{3, 13}, {4, 10}, {12, 2}, {14, 4}, {6, 12}});
  p.drawLine(QPointF(3, 13), QPointF(5.5, 12.5));
}

// Dash and gap lengths in a Qt dash pattern count in pen widths, so 1.5 and 1.5 give dashes and
// gaps each one and a half pen widths long; save and restore give the caller its solid pen and
// brush back.
void Dashed(QPainter& p, const QRectF& r) {
  QPen pen = p.pen();
  pen.setStyle(Qt::DashLine);
  pen.setDashPattern({1.5, 1.5});
  p.save();
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  p.drawRect(r);
  p.restore();
}

// Eight fixed dots, filled with no outline; save and restore keep the caller's pen and brush.
void Dots(QPainter& p, const QColor& color) {
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  for (const QPointF c : {QPointF(4, 5), QPointF(8, 3), QPointF(11, 6), QPointF(6, 9),
                          QPointF(10, 11), QPointF(4, 12), QPointF(12, 2), QPointF(13, 10)}) {
    p.drawEllipse(c, 1.1, 1.1);
  }
  p.restore();
}

// The star's ten points alternate between outer and inner ones and are filled yellow inside the
// pen's outline.
void Wand(QPainter& p) {
  p.drawLine(QPointF(2.5, 13.5), QPointF(10, 6));
  p.setBrush(kYellow);
  QPainterPath star;
  star.moveTo(12, 1.5);
  star.lineTo(13, 4);
  star.lineTo(15.5, 4.5);
  star.lineTo(13.5, 6);
  star.lineTo(14, 8.5);
  star.lineTo(12, 7);
  star.lineTo(10, 8.5);
  star.lineTo(10.5, 6);
  star.lineTo(8.5, 4.5);
  star.lineTo(11, 4);
  star.closeSubpath();
  p.drawPath(star);
}

// An unknown kind gives an empty Drawing, which callers test before they use it.
Drawing ToolDrawing(std::int32_t kind) {
  switch (kind) {
    case kToolPaint:
      return Pencil;
    case kToolGetColor:
      return [](QPainter& p) {
        p.setBrush(kBlue);
        p.drawPolygon(QPolygonF{{2, 14}, {2.5, 11.5}, {9, 5}, {11, 7}, {4.5, 13.5}});
        // The drop is filled with the pen's own colour rather than a fixed one.
        p.setBrush(p.pen().color());
        p.drawEllipse(QPointF(12, 4), 2.6, 2.6);
      };
    case kToolFill:
      return [](QPainter& p) {
        p.setBrush(kPaper);
        p.drawPolygon(QPolygonF{{2, 7}, {7, 2}, {13, 8}, {8, 13}});
        p.setBrush(kBlue);
        p.drawPolygon(QPolygonF{{3, 8}, {12, 8}, {8, 12}});
        p.drawEllipse(QPointF(14, 12), 1.2, 2);
      };
    case kToolLine:
      return [](QPainter& p) { p.drawLine(QPointF(2.5, 13.5), QPointF(13.5, 2.5)); };
    case kToolRectangle:
      return [](QPainter& p) {
        p.setBrush(kBlue);
        p.drawRect(QRectF(2.5, 4.5, 11, 8));
      };
    case kToolEllipse:
      return [](QPainter& p) {
        p.setBrush(kBlue);
        p.drawEllipse(QRectF(1.5, 3.5, 13, 9));
      };
    case kToolRoundRect:
      return [](QPainter& p) {
        p.setBrush(kBlue);
        p.drawRoundedRect(QRectF(2.5, 4.5, 11, 8), 3, 3);
      };
    case kToolSpray:
      return [](QPainter& p) { Dots(p, kRed); };
    case kToolText:
      return [](QPainter& p) {
        QFont font = p.font();
        // A pixel size rather than the inherited point size fixes the letter's height against the
        // 16-unit box.
        font.setPixelSize(13);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("A"));
      };
    case kToolErase:
      return [](QPainter& p) {
        p.setBrush(QColor(235, 140, 160));
        p.drawPolygon(QPolygonF{{2, 10}, {9, 3}, {14, 8}, {7, 15}});
        p.setBrush(kPaper);
        p.drawPolygon(QPolygonF{{2, 10}, {5, 7}, {10, 12}, {7, 15}});
      };
    case kToolPolygon:
      return [](QPainter& p) {
        p.setBrush(kGreen);
        p.drawPolygon(QPolygonF{{2, 12}, {5, 3}, {10, 6}, {14, 2}, {13, 13}});
      };
    case kToolSelectRect:
      return [](QPainter& p) { Dashed(p, QRectF(2.5, 3.5, 11, 9)); };
    case kToolSelectWand:
      return Wand;
    case kToolSelectSpray:
      return [](QPainter& p) {
        Dashed(p, QRectF(2.5, 2.5, 11, 11));
        // The selection frame with the spray dots, the dots in the pen's colour instead of the
        // painting spray's red.
        Dots(p, p.pen().color());
      };
    case kToolChangeColor:
      return [](QPainter& p) {
        p.setBrush(kRed);
        p.drawRect(QRectF(1.5, 1.5, 8, 8));
        p.setBrush(kGreen);
        p.drawRect(QRectF(6.5, 6.5, 8, 8));
      };
    // ToolGlyph returns a null icon for this case and caches nothing.
    default:
      return {};
  }
}

// Drawn once per palette ink, so the pictures follow a change between light and dark.
QIcon Cached(const QString& key, const Drawing& draw) {
  // The key pairs the caller's name with the current ink's RGB, so "Undo" under a light and under
  // a dark ink are two entries; the first stays in the map for a switch back, and no entry is ever
  // removed.
  static std::map<std::pair<QString, QRgb>, QIcon> icons;
  const std::pair at{key, platform::IconInk(QGuiApplication::palette()).rgb()};
  const auto found = icons.find(at);
  if (found != icons.end()) {
    return found->second;
  }
  // Only a miss draws; emplace returns the new entry, whose icon is handed back.
  return icons.emplace(at, platform::DrawnIcon(draw)).first->second;
}

// The right arrow is the left one mirrored about x = 8: each x becomes 16 − x, so the tip (2,8)
// becomes (14,8).
void Arrow(QPainter& p, bool left) {
  p.setBrush(kBlue);
  p.drawPolygon(
      left ? QPolygonF{{2, 8}, {9, 2}, {9, 5.5}, {14, 5.5}, {14, 10.5}, {9, 10.5}, {9, 14}}
           : QPolygonF{{14, 8}, {7, 2}, {7, 5.5}, {2, 5.5}, {2, 10.5}, {7, 10.5}, {7, 14}});
}

// The other branch mirrors every point of this one about x = 8 in the same way, e.g. the start
// (4,6) becomes (12,6).
void Turn(QPainter& p, bool back) {
  p.setBrush(Qt::NoBrush);
  QPainterPath path;
  if (back) {
    path.moveTo(4, 6);
    path.cubicTo(8, 1, 15, 4, 13, 10);
    p.drawPath(path);
    p.setBrush(kBlue);
    p.drawPolygon(QPolygonF{{1.5, 3}, {6.5, 3.5}, {3, 8.5}});
  } else {
    path.moveTo(12, 6);
    path.cubicTo(8, 1, 1, 4, 3, 10);
    p.drawPath(path);
    p.setBrush(kBlue);
    p.drawPolygon(QPolygonF{{14.5, 3}, {9.5, 3.5}, {13, 8.5}});
  }
}

// The sign is centred in the lens's bounding square, 1.5 to 11.5 on both axes, at a fixed 8-pixel
// bold size so one character fits inside the radius-5 circle.
void Lens(QPainter& p, const QString& sign) {
  p.setBrush(kPaper);
  p.drawEllipse(QPointF(6.5, 6.5), 5, 5);
  p.drawLine(QPointF(10, 10), QPointF(14.5, 14.5));
  QFont font = p.font();
  font.setPixelSize(8);
  font.setBold(true);
  p.setFont(font);
  p.drawText(QRectF(1.5, 1.5, 10, 10), Qt::AlignCenter, sign);
}

// The page's top right corner is cut away from (10,1.5) to (13,4.5).
void Sheet(QPainter& p) {
  p.setBrush(kPaper);
  p.drawPolygon(QPolygonF{{3, 1.5}, {10, 1.5}, {13, 4.5}, {13, 14.5}, {3, 14.5}});
}

// Compares the name with each known command in turn; the comparison is case-sensitive, and an
// unknown name gives an empty Drawing, which CommandGlyph turns into a null icon.
Drawing CommandDrawing(const QString& name) {
  if (name == QLatin1String("Close")) {
    return [](QPainter& p) {
      p.setBrush(kGreen);
      p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
      p.drawPolyline(QPolygonF{{4.5, 8}, {7, 11}, {11.5, 5}});
    };
  }
  if (name == QLatin1String("Previous")) {
    return [](QPainter& p) { Arrow(p, true); };
  }
  if (name == QLatin1String("Next")) {
    return [](QPainter& p) { Arrow(p, false); };
  }
  if (name == QLatin1String("New")) {
    return Sheet;
  }
  if (name == QLatin1String("Open") || name == QLatin1String("PasteFromFile")) {
    // Open and PasteFromFile share the folder. The flag is captured by value, so the routine keeps
    // it after this call returns, and only PasteFromFile adds the blue block.
    const bool paste = name == QLatin1String("PasteFromFile");
    return [paste](QPainter& p) {
      p.setBrush(kYellow);
      p.drawPolygon(
          QPolygonF{{1.5, 4}, {6, 4}, {7.5, 5.5}, {14.5, 5.5}, {14.5, 13.5}, {1.5, 13.5}});
      if (paste) {
        p.setBrush(kBlue);
        p.drawRect(QRectF(7.5, 8.5, 6, 4));
      }
    };
  }
  if (name == QLatin1String("Save")) {
    return [](QPainter& p) {
      p.setBrush(kBlue);
      p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 1.5, 1.5);
      p.setBrush(Qt::white);
      p.drawRect(QRectF(4, 1.5, 8, 5));
    };
  }
  if (name == QLatin1String("Undo")) {
    return [](QPainter& p) { Turn(p, true); };
  }
  if (name == QLatin1String("Redo")) {
    return [](QPainter& p) { Turn(p, false); };
  }
  if (name == QLatin1String("Cut")) {
    return [](QPainter& p) {
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(QPointF(4.5, 12), 2.5, 2.5);
      p.drawEllipse(QPointF(11.5, 12), 2.5, 2.5);
      p.drawLine(QPointF(6, 10), QPointF(12, 1.5));
      p.drawLine(QPointF(10, 10), QPointF(4, 1.5));
    };
  }
  if (name == QLatin1String("Copy")) {
    return [](QPainter& p) {
      p.setBrush(kPaper);
      p.drawRect(QRectF(1.5, 1.5, 8, 10));
      p.drawRect(QRectF(6.5, 4.5, 8, 10));
    };
  }
  if (name == QLatin1String("Paste")) {
    return [](QPainter& p) {
      p.setBrush(kYellow);
      p.drawRect(QRectF(2.5, 2.5, 10, 12));
      p.setBrush(kPaper);
      p.drawRect(QRectF(6.5, 6.5, 8, 8));
    };
  }
  if (name == QLatin1String("ZoomOut")) {
    return [](QPainter& p) { Lens(p, QStringLiteral("-")); };
  }
  if (name == QLatin1String("NoZoom")) {
    return [](QPainter& p) { Lens(p, QStringLiteral("1")); };
  }
  if (name == QLatin1String("ZoomIn")) {
    return [](QPainter& p) { Lens(p, QStringLiteral("+")); };
  }
  if (name == QLatin1String("Grid")) {
    return [](QPainter& p) {
      // Four lines each way at the same positions make a 3-by-3 grid of cells.
      for (const double v : {1.5, 6.0, 10.5, 14.5}) {
        p.drawLine(QPointF(v, 1.5), QPointF(v, 14.5));
        p.drawLine(QPointF(1.5, v), QPointF(14.5, v));
      }
    };
  }
  if (name == QLatin1String("Preview")) {
    return [](QPainter& p) {
      p.setBrush(kPaper);
      p.drawRect(QRectF(1.5, 2.5, 13, 11));
      p.setBrush(kGreen);
      p.drawPolygon(QPolygonF{{3, 12}, {7, 7}, {9, 9.5}, {11, 7.5}, {13, 12}});
    };
  }
  return {};
}

}  // namespace

QIcon ToolGlyph(std::int32_t kind) {
  const Drawing draw = ToolDrawing(kind);
  // The "tool" prefix keeps tool keys apart from command names in the one cache, so kind 3 is
  // stored as "tool3"; unknown kinds fail the test first and are never cached.
  return draw ? Cached(QStringLiteral("tool%1").arg(kind), draw) : QIcon();
}

QIcon CommandGlyph(const QString& name) {
  const Drawing draw = CommandDrawing(name);
  // Command names serve as cache keys as they stand.
  return draw ? Cached(name, draw) : QIcon();
}

// Style 0 keeps the pen and drops the brush (outline), 2 drops the pen and keeps the blue brush
// (fill), and any other value, 1 included, draws both.
QIcon ShapeStyleGlyph(std::int32_t style) {
  return Cached(QStringLiteral("shape%1").arg(style), [style](QPainter& p) {
    if (style == 2) {
      p.setPen(Qt::NoPen);
    }
    p.setBrush(style == 0 ? QBrush(Qt::NoBrush) : QBrush(kBlue));
    p.drawRect(QRectF(2.5, 3.5, 11, 9));
  });
}

// Arrowheads are filled with the pen's colour: style 1 adds one at the right end, 2 at the left, 3
// both, and any other value draws the bare line.
QIcon LineStyleGlyph(std::int32_t style) {
  return Cached(QStringLiteral("line%1").arg(style), [style](QPainter& p) {
    p.drawLine(QPointF(2, 8), QPointF(14, 8));
    p.setBrush(p.pen().color());
    if (style == 1 || style == 3) {
      p.drawPolygon(QPolygonF{{14.5, 8}, {10.5, 5.5}, {10.5, 10.5}});
    }
    if (style == 2 || style == 3) {
      p.drawPolygon(QPolygonF{{1.5, 8}, {5.5, 5.5}, {5.5, 10.5}});
    }
  });
}

// Four lines of widths 12, 8, 12 and 6 run at y 3.5 to 12.5 in steps of 3. Align 0 starts each one
// at x 2, 1 centres it on 8, and any other value ends it at 14; the width-6 line runs from 5 to 11
// when centred and from 8 to 14 when right-aligned.
QIcon AlignGlyph(std::int32_t align) {
  return Cached(QStringLiteral("align%1").arg(align), [align](QPainter& p) {
    const double widths[] = {12, 8, 12, 6};
    for (int i = 0; i < 4; ++i) {
      const double w = widths[i];
      const double x = align == 0 ? 2 : align == 1 ? 8 - w / 2 : 14 - w;
      const double y = 3.5 + i * 3;
      p.drawLine(QPointF(x, y), QPointF(x + w, y));
    }
  });
}

// Built cursors are kept in a static map by their full name, so each name is drawn only once.
QCursor NamedCursor(const QString& name) {
  static std::map<QString, QCursor> cursors;
  if (const auto found = cursors.find(name); found != cursors.end()) {
    return found->second;
  }
  std::int32_t kind = 0;
  QString sign;
  // The base is the text before the first underscore: "SRECT_CURSOR_P" gives "SRECT" and, from its
  // "_P" ending, the sign "+"; "_M" gives "−", and any other ending gives no sign.
  const QString base = name.section(QLatin1Char('_'), 0, 0);
  if (name.endsWith(QLatin1String("_P"))) {
    sign = QStringLiteral("+");
  } else if (name.endsWith(QLatin1String("_M"))) {
    sign = QStringLiteral("-");
  }
  // POLYGON and POLYLINE both take the polygon tool's glyph.
  static const std::map<QString, std::int32_t> kinds = {
      {QStringLiteral("PAINT"), kToolPaint},        {QStringLiteral("PICK"), kToolGetColor},
      {QStringLiteral("FILL"), kToolFill},          {QStringLiteral("LINE"), kToolLine},
      {QStringLiteral("RECT"), kToolRectangle},     {QStringLiteral("CIRC"), kToolEllipse},
      {QStringLiteral("RRECT"), kToolRoundRect},    {QStringLiteral("SPRAY"), kToolSpray},
      {QStringLiteral("TEXT"), kToolText},          {QStringLiteral("ERASE"), kToolErase},
      {QStringLiteral("POLYGON"), kToolPolygon},    {QStringLiteral("POLYLINE"), kToolPolygon},
      {QStringLiteral("SRECT"), kToolSelectRect},   {QStringLiteral("SWAND"), kToolSelectWand},
      {QStringLiteral("SSPRAY"), kToolSelectSpray}, {QStringLiteral("CHANGE"), kToolChangeColor}};
  // MOVE takes Qt's size-all cursor, with no drawn glyph and no sign.
  if (base == QLatin1String("MOVE")) {
    return cursors.emplace(name, QCursor(Qt::SizeAllCursor)).first->second;
  }
  const auto found = kinds.find(base);
  // Unknown bases get the plain arrow, which is not stored in the cache.
  if (found == kinds.end()) {
    return QCursor(Qt::ArrowCursor);
  }
  kind = found->second;
  // A cross-hair drawn twice, light under dark, stays visible on any picture.
  QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter p(&image);
    // Each arm stops three pixels short of (8,8), so the hot-spot pixel stays uncovered; the wide
    // white pass goes first and the thin black one over it.
    for (const auto& [color, width] :
         {std::pair{QColor(Qt::white), 3}, std::pair{QColor(Qt::black), 1}}) {
      p.setPen(QPen(color, width));
      p.drawLine(8, 1, 8, 5);
      p.drawLine(8, 11, 8, 15);
      p.drawLine(1, 8, 5, 8);
      p.drawLine(11, 8, 15, 8);
    }
    // The tool glyph is drawn 14 pixels wide in a fixed dark colour, then set on a mostly opaque
    // white square at the lower right, clear of the cross-hair.
    const QImage glyph = platform::DrawnImage(ToolDrawing(kind), 14, QColor(20, 20, 24));
    p.fillRect(QRect(16, 16, 15, 15), QColor(255, 255, 255, 200));
    p.drawImage(QPoint(16, 16), glyph);
    if (!sign.isEmpty()) {
      QFont font = p.font();
      font.setPixelSize(12);
      font.setBold(true);
      p.setFont(font);
      p.setPen(Qt::black);
      // The sign sits in the top right corner, above the glyph's square.
      p.drawText(QRect(18, 0, 14, 14), Qt::AlignCenter, sign);
    }
  }
  // The hot spot (8,8) is the cross-hair's centre, so the tool works on the pixel inside the gap.
  return cursors.emplace(name, QCursor(QPixmap::fromImage(image), 8, 8)).first->second;
}

}  // namespace imaging
