/*
 * Draws the program's pictures with QPainter on a 16-unit grid and hands each drawing to the
 * platform's DrawnIcon or DrawnImage. These pictures are the tree's kind and folder icons, the
 * tool bar icons, the logo and the program icon. Drawings take the painter's current pen as their
 * ink, and several of them reuse it as a fill. Kind and folder icons pass through CachedIcon,
 * which keeps one icon per key and ink colour. Tool bar icons are drawn anew on each call.
 */
#include "shell/Vorzel_Icons.h"

#include "model/Resource_List.h"
#include "platform/Platform_Icons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>
#include <functional>
#include <map>
#include <utility>

namespace shell {

namespace {

using platform::DarkWindows;
using platform::Drawing;
using platform::DrawnIcon;
using platform::DrawnImage;

// The ink is the pen colour of the logo's emblem and part of the cache key.
QColor Ink(const QPalette& palette) {
  return platform::IconInk(palette);
}

// The open folder adds a lighter front flap, slanted and shifted right, over the back.
void Folder(QPainter& p, bool open) {
  p.setBrush(QColor(232, 184, 74));
  p.drawPath([] {
    QPainterPath path;
    path.moveTo(1.5, 3.5);
    path.lineTo(6, 3.5);
    path.lineTo(7.5, 5);
    path.lineTo(14.5, 5);
    path.lineTo(14.5, 13.5);
    path.lineTo(1.5, 13.5);
    path.closeSubpath();
    return path;
  }());
  if (open) {
    p.setBrush(QColor(250, 214, 120));
    p.drawPolygon(QPolygonF{{3.5, 7.5}, {15.5, 7.5}, {13.5, 13.5}, {1.5, 13.5}});
  }
}

void Page(QPainter& p, const QColor& color) {
  p.setBrush(color);
  // The corner from (10, 1.5) to (12.5, 4) is cut off to give a folded page.
  p.drawPolygon(QPolygonF{{3.5, 1.5}, {10, 1.5}, {12.5, 4}, {12.5, 14.5}, {3.5, 14.5}});
}

void Lines(QPainter& p, double from, int count) {
  for (int i = 0; i < count; ++i) {
    // Rows start at `from` and are 2 units apart: the script page draws rows at 5, 7, 9 and 11.
    p.drawLine(QPointF(5, from + 2 * i), QPointF(11, from + 2 * i));
  }
}

void Triangle(QPainter& p, const QColor& color) {
  p.setBrush(color);
  p.drawPolygon(QPolygonF{{4.5, 2.5}, {13.5, 8}, {4.5, 13.5}});
}

void Letter(QPainter& p, const QString& text, double size, const QRectF& box) {
  QFont font = p.font();
  font.setBold(true);
  // The pixel size is truncated to a whole number, and the rest of the font comes from the
  // painter's current font.
  font.setPixelSize(static_cast<int>(size));
  p.setFont(font);
  p.drawText(box, Qt::AlignCenter, text);
}

// The program's emblem: a ball with a bite out of a yellow disc, on the 16-unit grid.
void Emblem(QPainter& p) {
  p.setBrush(QColor(76, 140, 220));
  p.drawEllipse(QRectF(1, 1, 14, 14));
  p.setBrush(QColor(240, 200, 40));
  // drawPie counts in sixteenths of a degree, so starting at 30° with a 300° span leaves a 60° gap
  // as the bite.
  p.drawPie(QRectF(4.5, 4, 9, 9), 30 * 16, 300 * 16);
}

Drawing KindDrawing(int kind) {
  switch (kind) {
    case model::kKindObjects:
      return [](QPainter& p) {
        p.setBrush(QColor(76, 140, 220));
        p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
        p.setBrush(Qt::white);
        // With no pen, the white highlight gets no outline.
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(5, 4.5, 3, 3));
      };
    case model::kKindSprites:
      return [](QPainter& p) {
        p.setBrush(QColor(240, 200, 40));
        p.drawPie(QRectF(1.5, 1.5, 13, 13), 30 * 16, 300 * 16);
        p.setBrush(p.pen().color());
        // The eye is filled with the pen's colour, so it follows the ink.
        p.drawEllipse(QRectF(7, 4, 1.6, 1.6));
      };
    case model::kKindSounds:
      return [](QPainter& p) {
        p.setBrush(QColor(60, 170, 110));
        p.drawEllipse(QRectF(2.5, 10, 4.5, 3.5));
        p.drawEllipse(QRectF(9, 8.5, 4.5, 3.5));
        p.drawLine(QPointF(7, 11.5), QPointF(7, 3));
        p.drawLine(QPointF(13.5, 10), QPointF(13.5, 1.5));
        // The beam between the two stems is filled in ink.
        p.setBrush(p.pen().color());
        p.drawPolygon(QPolygonF{{7, 3}, {13.5, 1.5}, {13.5, 3.5}, {7, 5}});
      };
    case model::kKindRooms:
      return [](QPainter& p) {
        p.setBrush(QColor(150, 200, 240));
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
        p.setBrush(QColor(120, 90, 60));
        p.drawRect(QRectF(1.5, 11, 13, 2.5));
        p.drawRect(QRectF(5.5, 7, 4, 2));
      };
    case model::kKindBackgrounds:
      return [](QPainter& p) {
        p.setBrush(QColor(160, 210, 250));
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
        p.setBrush(QColor(90, 170, 80));
        p.drawPolygon(QPolygonF{{1.5, 13.5}, {6, 6}, {9, 10}, {11, 8}, {14.5, 13.5}});
        p.setBrush(QColor(250, 220, 60));
        p.drawEllipse(QRectF(10, 3.5, 3, 3));
      };
    case model::kKindScripts:
      return [](QPainter& p) {
        Page(p, QColor(250, 250, 244));
        p.setPen(QPen(QColor(70, 110, 200), 1.0));
        Lines(p, 5, 4);
      };
    case model::kKindPaths:
      return [](QPainter& p) {
        // The ink pen is kept so that the end points get the normal outline after the thick red
        // curve.
        const QPen ink = p.pen();
        QPainterPath path(QPointF(2, 13));
        path.cubicTo(QPointF(2, 3), QPointF(14, 13), QPointF(14, 3));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(200, 60, 60), 2.0, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(path);
        p.setPen(ink);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(2, 13), 1.5, 1.5);
        p.drawEllipse(QPointF(14, 3), 1.5, 1.5);
      };
    case model::kKindFonts:
      return [](QPainter& p) {
        p.setBrush(QColor(250, 250, 244));
        p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 2, 2);
        p.setPen(QColor(150, 60, 160));
        Letter(p, QStringLiteral("A"), 11, QRectF(1.5, 1.5, 13, 13));
      };
    case model::kKindGameInfo:
      return [](QPainter& p) {
        p.setBrush(QColor(70, 130, 210));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.setPen(Qt::white);
        Letter(p, QStringLiteral("i"), 11, QRectF(1.5, 1.5, 13, 13));
      };
    case model::kKindSettings:
      return [](QPainter& p) {
        p.setBrush(QColor(150, 156, 168));
        QPolygonF gear;
        for (int i = 0; i < 16; ++i) {
          // There are 16 points 22.5° apart with radii alternating between 7 and 5, which gives a
          // gear with eight teeth.
          const double angle = i * M_PI / 8;
          const double r = (i % 2 == 0) ? 7 : 5;
          gear << QPointF(8 + r * std::cos(angle), 8 + r * std::sin(angle));
        }
        p.drawPolygon(gear);
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(6, 6, 4, 4));
      };
    case model::kKindTimeLines:
      return [](QPainter& p) {
        p.setBrush(QColor(250, 250, 244));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.drawLine(QPointF(8, 8), QPointF(8, 4));
        p.drawLine(QPointF(8, 8), QPointF(11, 10));
      };
    case model::kKindExtensions:
      return [](QPainter& p) {
        p.setBrush(QColor(200, 120, 60));
        p.drawRect(QRectF(2.5, 5.5, 11, 8));
        p.setBrush(QColor(230, 160, 90));
        p.drawPolygon(QPolygonF{{2.5, 5.5}, {5, 2.5}, {11, 2.5}, {13.5, 5.5}});
        p.drawLine(QPointF(8, 2.5), QPointF(8, 13.5));
      };
    default:
      // An unknown kind draws nothing.
      return [](QPainter&) {};
  }
}

// The tree asks at every repaint: each picture is drawn once per ink, so a palette change
// draws it anew. Kinds are keyed by their number, the folders below them.
const QIcon& CachedIcon(int key, const Drawing& draw) {
  // Entries are never removed, so each ink the palette has had keeps its own set of icons.
  static std::map<std::pair<int, QRgb>, QIcon> icons;
  const std::pair at{key, Ink(QGuiApplication::palette()).rgb()};
  auto found = icons.find(at);
  if (found == icons.end()) {
    found = icons.emplace(at, DrawnIcon(draw)).first;
  }
  // The returned reference stays valid, because inserting into a std::map does not move existing
  // entries.
  return found->second;
}

}  // namespace

QIcon KindIcon(int kind) {
  // The drawing is built on every call but drawn only when the cache has no icon for this kind and
  // ink.
  return CachedIcon(kind, KindDrawing(kind));
}

QIcon FolderIcon(bool open) {
  return CachedIcon(open ? -2 : -1, [open](QPainter& p) { Folder(p, open); });
}

// The tool bar's own pictures; kinds use their tree icons.
QIcon ToolIcon(const QString& name) {
  // Each call draws a new icon. A name that is not listed gives a null QIcon.
  if (name == QLatin1String("New1")) {
    return DrawnIcon([](QPainter& p) { Page(p, Qt::white); });
  }
  if (name == QLatin1String("Open1")) {
    return DrawnIcon([](QPainter& p) { Folder(p, true); });
  }
  if (name == QLatin1String("Save1")) {
    return DrawnIcon([](QPainter& p) {
      p.setBrush(QColor(70, 100, 170));
      p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 1.5, 1.5);
      p.setBrush(Qt::white);
      p.drawRect(QRectF(4, 1.5, 8, 5));
      p.setBrush(QColor(200, 210, 230));
      p.drawRect(QRectF(4, 9, 8, 5.5));
    });
  }
  if (name == QLatin1String("Createstandalone1")) {
    return DrawnIcon([](QPainter& p) {
      p.setBrush(QColor(240, 240, 240));
      p.drawRect(QRectF(1.5, 2.5, 13, 11));
      p.setBrush(QColor(70, 110, 200));
      p.drawRect(QRectF(1.5, 2.5, 13, 3));
      Triangle(p, QColor(80, 180, 80));
    });
  }
  if (name == QLatin1String("Run1")) {
    return DrawnIcon([](QPainter& p) { Triangle(p, QColor(70, 180, 70)); });
  }
  if (name == QLatin1String("Debug1")) {
    return DrawnIcon([](QPainter& p) { Triangle(p, QColor(220, 70, 60)); });
  }
  if (name == QLatin1String("Contents1")) {
    return DrawnIcon([](QPainter& p) {
      p.setBrush(QColor(250, 220, 80));
      p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
      // On the yellow disc, whatever the palette.
      p.setPen(QColor(40, 40, 48));
      Letter(p, QStringLiteral("?"), 11, QRectF(1.5, 1.5, 13, 13));
    });
  }
  return {};
}

QColor LogoTextColor(const QPalette& palette) {
  return DarkWindows(palette) ? QColor(160, 190, 245) : QColor(40, 55, 100);
}

QPixmap LogoPixmap(qreal scale, const QPalette& palette) {
  const QSize size(180, 40);
  // The image is sized in device pixels: at scale 2 it is 360×80, and the pixel ratio makes it
  // paint as 180×40.
  QImage image(size * scale, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(scale);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.save();
  p.translate(6, 6);
  // The emblem's 16 units become 28, so it spans 6 to 34 in the 40-unit height.
  p.scale(28 / 16.0, 28 / 16.0);
  // The width is divided by the scale, so the outline comes out 1.5 units wide after scaling.
  p.setPen(QPen(Ink(palette), 16 / 28.0 * 1.5));
  Emblem(p);
  p.restore();
  QFont font = p.font();
  font.setBold(true);
  font.setPixelSize(24);
  p.setFont(font);
  p.setPen(LogoTextColor(palette));
  // The text starts at 42, to the right of the emblem, which ends at 34.
  p.drawText(QRectF(42, 0, 138, 40), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Vorzel"));
  p.end();
  return QPixmap::fromImage(image);
}

QImage ProgramImage(int size) {
  // The desktop shows it on any ground: a dark outline, which a light emblem keeps visible.
  return DrawnImage(Emblem, size, QColor(40, 40, 48));
}

QIcon ProgramIcon() {
  QIcon icon;
  for (const int size : kProgramIconSizes) {
    // Each size in kProgramIconSizes adds its own pixmap, so the icon can pick the closest one.
    icon.addPixmap(QPixmap::fromImage(ProgramImage(size)));
  }
  return icon;
}

}  // namespace shell
