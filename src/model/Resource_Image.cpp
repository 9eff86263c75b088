/*
 * Handles pictures for sprites and backgrounds: reading an image stored in the older layouts,
 * making the recoloured copy for the runner and drawing the 16 x 16 tree icon. Each function works
 * on imaging::TBitmap32 through the imaging effects and keeps no state.
 */
#include "model/Resource_Image.h"

#include "imaging/Bitmap32_Effects.h"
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

}  // namespace

bool ReadLegacyImage(CStream& str, bool transparent, bool smooth, TBitmap32& image) {
  // Read only to move past it.
  str.ReadInteger();
  const CStream bmp = str.ReadStreamC();
  const QImage decoded = DecodeBmp(bmp.Data(), bmp.Size());
  // A failed decode and a size the imaging layer refuses both empty the image; the sub-stream is
  // already consumed, so the caller can go on to the next field.
  if (decoded.isNull() || !imaging::SizeAllowed(decoded.width(), decoded.height())) {
    image.Clear();
    return false;
  }
  image.AssignDevice(decoded);
  if (transparent) {
    imaging::RemoveBackgroundAuto(image, 0);
  }
  if (smooth) {
    imaging::SmoothEdges(image);
  }
  return true;
}

TBitmap32 RecoloredTransparent(const TBitmap32& image) {
  TBitmap32 copy = image;
  imaging::BleedTransparentEdges(copy);
  return copy;
}

QImage ResourceIcon(const TBitmap32& image) {
  QImage icon(kIconSize, kIconSize, QImage::Format_ARGB32);
  icon.fill(kWhite);
  if (!image.Empty() && image.s_w > 0 && image.s_h > 0) {
    // The longer side becomes 16: a 64 x 16 picture gives other = round(16 * 16 / 64) = 4 and is
    // scaled to 16 x 4.
    const std::int32_t longer = std::max(image.s_w, image.s_h);
    const std::int32_t shorter = std::min(image.s_w, image.s_h);
    // A sliver of a picture still shows as one pixel instead of not being scaled at all.
    const std::int32_t other =
        std::max(platform::Round(static_cast<double>(kIconSize) * shorter / longer), 1);
    const std::int32_t neww = image.s_w >= image.s_h ? kIconSize : other;
    const std::int32_t newh = image.s_w >= image.s_h ? other : kIconSize;
    TBitmap32 scaled = image;
    scaled.Stretch(neww, newh, 2);
    // Centred by integer halves: a 16 x 4 picture is painted at (0, 6).
    scaled.Paint(icon, kIconSize / 2 - scaled.s_w / 2, kIconSize / 2 - scaled.s_h / 2, true);
  }
  icon.setPixel(0, kIconSize - 1, kWhite);
  return icon;
}

}  // namespace model
