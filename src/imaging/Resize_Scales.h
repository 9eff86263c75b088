#pragma once

#include "platform/Support_Round.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace imaging {

// The resize dialog's arithmetic: each axis has a scale, shown as a percentage and as pixels of
// the current size. Editing one field sets that axis's scale; with the aspect kept, the other
// axis takes the same scale.
class CResizeScales {
 public:
  static constexpr std::int32_t kMaxSize = 100000;

  CResizeScales(std::int32_t width, std::int32_t height)
      : m_size{std::max(width, 1), std::max(height, 1)} {}

  bool keepAspect = true;

  void EditPercent(int axis, std::int32_t percent) { Set(axis, percent / 100.0); }
  void EditPixels(int axis, std::int32_t pixels) {
    Set(axis, static_cast<double>(pixels) / m_size[Index(axis)]);
  }
  // What the four fields show.
  std::int32_t Pixels(int axis) const {
    return std::clamp(platform::Round(m_size[Index(axis)] * m_scale[Index(axis)]), 1, kMaxSize);
  }
  std::int32_t Percent(int axis) const { return platform::Round(m_scale[Index(axis)] * 100); }

 private:
  static std::size_t Index(int axis) { return axis == 0 ? 0 : 1; }
  void Set(int axis, double scale) {
    m_scale[Index(axis)] = scale;
    if (keepAspect) {
      m_scale[1 - Index(axis)] = scale;
    }
  }

  std::array<std::int32_t, 2> m_size;
  std::array<double, 2> m_scale{1.0, 1.0};
};

}  // namespace imaging
