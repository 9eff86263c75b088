/*
 * Small helpers for colour buttons. AskColor wraps the standard colour dialog and turns a cancel
 * into an empty result. MakeSwatch builds a fixed-size button, and PaintSwatch fills its
 * background through a style sheet.
 */
#include "imaging/ui/Color_Swatch.h"

#include <QColorDialog>
#include <QPushButton>

namespace imaging {

std::optional<QColor> AskColor(const QColor& start) {
  const QColor chosen = QColorDialog::getColor(start);
  return chosen.isValid() ? std::optional<QColor>(chosen) : std::nullopt;
}

QPushButton* MakeSwatch(const char* name) {
  auto* swatch = new QPushButton;
  swatch->setObjectName(QLatin1String(name));
  swatch->setFixedSize(48, 24);
  swatch->setToolTip(QStringLiteral("Click to change the color"));
  return swatch;
}

void PaintSwatch(QPushButton* swatch, platform::TColor color) {
  swatch->setStyleSheet(QStringLiteral("background-color: %1").arg(color.ToQColor().name()));
}

}  // namespace imaging
