#pragma once

#include <QColor>
#include <QPalette>

#include <cstdint>

namespace platform {

// A colour as the stored files keep it: $00BBGGRR, red in the lowest byte. A non-zero top byte
// marks a reference to a system colour; such a value is kept whole so that it is written back
// as it was read, while the channels (and so ToQColor) read the low three bytes only.
class TColor {
 public:
  constexpr TColor() = default;
  constexpr explicit TColor(std::uint32_t value) : m_value(value) {}
  constexpr TColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
      : m_value(std::uint32_t{red} | (std::uint32_t{green} << 8) | (std::uint32_t{blue} << 16)) {}
  // The signed form the streams read and write.
  static constexpr TColor FromInt32(std::int32_t value) {
    return TColor(static_cast<std::uint32_t>(value));
  }
  // Alpha is dropped.
  static TColor FromQColor(const QColor& color);

  constexpr std::uint32_t Value() const { return m_value; }
  constexpr std::int32_t ToInt32() const { return static_cast<std::int32_t>(m_value); }

  constexpr std::uint8_t Red() const { return m_value & 0xFF; }
  constexpr std::uint8_t Green() const { return (m_value >> 8) & 0xFF; }
  constexpr std::uint8_t Blue() const { return (m_value >> 16) & 0xFF; }

  // Opaque.
  QColor ToQColor() const;
  QRgb ToQRgb() const;

  friend constexpr bool operator==(TColor, TColor) = default;

  // Whether the value refers to a system colour ($FF0000nn, nn the system colour's number).
  constexpr bool IsSystemColor() const { return (m_value >> 24) == 0xFF; }

 private:
  std::uint32_t m_value = 0;
};

// The colour as it shows: a system colour reference through `palette` (the tooltip background
// of new projects' game information is one), any other value by its channels. A system colour
// this desktop has no counterpart for shows as the window colour.
QColor ResolveColor(TColor color, const QPalette& palette);

}  // namespace platform
