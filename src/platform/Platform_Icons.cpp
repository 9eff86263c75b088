#include "platform/Platform_Icons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>

namespace platform {

bool DarkWindows(const QPalette& palette) {
  return palette.color(QPalette::Window).lightness() < 128;
}

// Dark palettes get a light ink: a dark stroke around a flat colour would vanish into a dark
// window.
QColor IconInk(const QPalette& palette) {
  return DarkWindows(palette) ? QColor(228, 228, 236) : QColor(40, 40, 48);
}

QImage DrawnImage(const Drawing& draw, int size, const QColor& ink) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(size / 16.0, size / 16.0);
  painter.setPen(QPen(ink, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  draw(painter);
  painter.end();
  return image;
}

// Rendered at every size a screen may ask for, so icons stay crisp at any scale.
QIcon DrawnIcon(const Drawing& draw) {
  const QColor ink = IconInk(QGuiApplication::palette());
  QIcon icon;
  for (const int size : {16, 20, 24, 32, 48, 64}) {
    icon.addPixmap(QPixmap::fromImage(DrawnImage(draw, size, ink)));
  }
  return icon;
}

}  // namespace platform
