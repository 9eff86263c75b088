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

QColor ResolveColor(TColor color, const QPalette& palette) {
  if (!color.IsSystemColor()) {
    return color.ToQColor();
  }
  // The system colours' numbers, as stored files refer to them, and their palette roles.
  switch (color.Value() & 0xFF) {
    case 5:  // window background
      return palette.color(QPalette::Base);
    case 8:  // window text
      return palette.color(QPalette::Text);
    case 13:  // highlight
      return palette.color(QPalette::Highlight);
    case 14:  // highlighted text
      return palette.color(QPalette::HighlightedText);
    case 15:  // button face
      return palette.color(QPalette::Button);
    case 16:  // button shadow
      return palette.color(QPalette::Mid);
    case 17:  // grey text
      return palette.color(QPalette::Disabled, QPalette::Text);
    case 18:  // button text
      return palette.color(QPalette::ButtonText);
    case 20:  // button highlight
      return palette.color(QPalette::Light);
    case 21:  // dark shadow
      return palette.color(QPalette::Dark);
    case 23:  // tooltip text
      return palette.color(QPalette::ToolTipText);
    case 24:  // tooltip background
      return palette.color(QPalette::ToolTipBase);
    default:
      return palette.color(QPalette::Window);
  }
}

}  // namespace platform
