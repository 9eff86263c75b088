#include "model/Resource_Image.h"

#include "model/Support_Bmp.h"
#include "model/Support_Stream.h"
#include "platform/Support_Round.h"

#include <algorithm>

namespace model {

using imaging::Alpha32;
using imaging::TBitmap32;
using imaging::TColor32;

namespace {

constexpr std::int32_t kIconSize = 16;
constexpr TColor32 kWhite = 0xFFFFFFFFu;

TColor32& At(TBitmap32& image, std::int32_t x, std::int32_t y) {
  return image.s_data[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.s_w) +
                      static_cast<std::size_t>(x)];
}

}  // namespace

bool ReadLegacyImage(CStream& str, bool transparent, bool smooth, TBitmap32& image) {
  str.ReadInteger();
  const CStream bmp = str.ReadStreamC();
  const QImage decoded = DecodeBmp(bmp.Data(), bmp.Size());
  if (decoded.isNull() || !imaging::SizeAllowed(decoded.width(), decoded.height())) {
    image.Clear();
    return false;
  }
  image.AssignDevice(decoded);
  if (transparent) {
    MakeBottomLeftTransparent(image);
  }
  if (smooth) {
    SmoothEdges(image);
  }
  return true;
}

void MakeBottomLeftTransparent(TBitmap32& image) {
  if (image.Empty()) {
    return;
  }
  const TColor32 key = At(image, 0, image.s_h - 1) & 0x00FFFFFFu;
  for (TColor32& pixel : image.s_data) {
    if ((pixel & 0x00FFFFFFu) == key) {
      pixel &= 0x00FFFFFFu;
    }
  }
}

void SmoothEdges(TBitmap32& image) {
  if (image.Empty()) {
    return;
  }
  for (std::int32_t y = 0; y < image.s_h; ++y) {
    for (std::int32_t x = 0; x < image.s_w; ++x) {
      if (Alpha32(At(image, x, y)) != 0) {
        continue;
      }
      for (std::int32_t j = std::max(y - 1, 0); j <= std::min(y + 1, image.s_h - 1); ++j) {
        for (std::int32_t i = std::max(x - 1, 0); i <= std::min(x + 1, image.s_w - 1); ++i) {
          TColor32& pixel = At(image, i, j);
          if (Alpha32(pixel) >= 32) {
            pixel -= TColor32{32} << 24;
          }
        }
      }
    }
  }
}

TBitmap32 RecoloredTransparent(const TBitmap32& image) {
  TBitmap32 copy = image;
  if (copy.Empty()) {
    return copy;
  }
  const std::int32_t w = copy.s_w;
  const std::int32_t h = copy.s_h;
  const auto visible = [&](std::int32_t x, std::int32_t y) { return Alpha32(At(copy, x, y)) != 0; };
  for (std::int32_t y = 0; y < h; ++y) {
    for (std::int32_t x = 0; x < w; ++x) {
      TColor32& pixel = At(copy, x, y);
      if (Alpha32(pixel) != 0) {
        continue;
      }
      if (x > 0 && visible(x - 1, y)) {
        pixel = At(copy, x - 1, y);
      } else if (x < w - 1 && visible(x + 1, y)) {
        pixel = At(copy, x + 1, y);
      } else if (y > 0 && visible(x, y - 1)) {
        pixel = At(copy, x, y - 1);
      } else if (y < h - 1 && visible(x, y + 1)) {
        pixel = At(copy, x, y + 1);
      }
      pixel &= 0x00FFFFFFu;
    }
  }
  return copy;
}

QImage ResourceIcon(const TBitmap32& image) {
  QImage icon(kIconSize, kIconSize, QImage::Format_ARGB32);
  icon.fill(kWhite);
  if (!image.Empty() && image.s_w > 0 && image.s_h > 0) {
    const std::int32_t longer = std::max(image.s_w, image.s_h);
    const std::int32_t shorter = std::min(image.s_w, image.s_h);
    // A sliver of a picture still shows as one pixel instead of not being scaled at all.
    const std::int32_t other =
        std::max(platform::Round(static_cast<double>(kIconSize) * shorter / longer), 1);
    const std::int32_t neww = image.s_w >= image.s_h ? kIconSize : other;
    const std::int32_t newh = image.s_w >= image.s_h ? other : kIconSize;
    TBitmap32 scaled = image;
    scaled.Stretch(neww, newh, 2);
    scaled.Paint(icon, kIconSize / 2 - scaled.s_w / 2, kIconSize / 2 - scaled.s_h / 2, true);
  }
  icon.setPixel(0, kIconSize - 1, kWhite);
  return icon;
}

}  // namespace model
