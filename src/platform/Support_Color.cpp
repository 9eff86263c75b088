#include "platform/Support_Color.h"

namespace platform {

TColor TColor::FromQColor(const QColor& color) {
  const QColor rgb = color.toRgb();
  return TColor(static_cast<std::uint8_t>(rgb.red()), static_cast<std::uint8_t>(rgb.green()),
                static_cast<std::uint8_t>(rgb.blue()));
}

QColor TColor::ToQColor() const {
  return QColor(Red(), Green(), Blue());
}

QRgb TColor::ToQRgb() const {
  return qRgb(Red(), Green(), Blue());
}

}  // namespace platform
