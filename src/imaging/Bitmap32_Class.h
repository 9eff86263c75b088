#pragma once

#include "platform/Support_Color.h"

#include <QImage>

#include <cstdint>
#include <vector>

namespace model {
class CStream;
}

namespace imaging {

// $AARRGGBB, not premultiplied; in memory the bytes blue, green, red, alpha.
using TColor32 = std::uint32_t;

// The colour every new, grown or uncovered area gets.
inline constexpr TColor32 kTransparent32 = 0x00000000u;

// The largest picture this program holds. Sizes come from files written elsewhere, so the
// product is checked in 64 bits before anything is allocated.
inline constexpr std::int64_t kMaxPixels = std::int64_t{1} << 27;

// True for non-negative sizes whose product is at most kMaxPixels.
bool SizeAllowed(std::int64_t w, std::int64_t h);

constexpr TColor32 MakeColor32(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  return (TColor32{a} << 24) | (TColor32{r} << 16) | (TColor32{g} << 8) | TColor32{b};
}
constexpr std::uint8_t Alpha32(TColor32 col) {
  return static_cast<std::uint8_t>(col >> 24);
}
constexpr std::uint8_t Red32(TColor32 col) {
  return static_cast<std::uint8_t>(col >> 16);
}
constexpr std::uint8_t Green32(TColor32 col) {
  return static_cast<std::uint8_t>(col >> 8);
}
constexpr std::uint8_t Blue32(TColor32 col) {
  return static_cast<std::uint8_t>(col);
}

// The toolkit colour keeps red in its lowest byte, so both directions swap red and blue.
constexpr TColor32 Color32FromColor(platform::TColor col, std::uint8_t alpha) {
  return MakeColor32(col.Red(), col.Green(), col.Blue(), alpha);
}
constexpr platform::TColor ColorFromColor32(TColor32 col) {
  return platform::TColor(Red32(col), Green32(col), Blue32(col));
}

// Hue on a 0..255 circle; every field a byte.
struct THSV32 {
  std::uint8_t h = 0;
  std::uint8_t s = 0;
  std::uint8_t v = 0;
  std::uint8_t a = 0;
  friend bool operator==(const THSV32&, const THSV32&) = default;
};

// Both directions truncate, so a round trip may lower a channel by one.
THSV32 RGBToHSV(TColor32 col);
TColor32 HSVToRGB(std::uint8_t h, std::uint8_t s, std::uint8_t v, std::uint8_t a);

// Blend modes 0..7: copy, blend, erase, unerase, colorize, darken, lighten, saturate. Any
// other mode leaves the destination as it is.
enum TBlendMode : std::int32_t {
  kBlendCopy = 0,
  kBlendNormal = 1,
  kBlendErase = 2,
  kBlendUnerase = 3,
  kBlendColorize = 4,
  kBlendDarken = 5,
  kBlendLighten = 6,
  kBlendSaturate = 7,
};

// One destination pixel combined with one source colour; the rule of FillRect and DrawPart.
TColor32 BlendPixel(TColor32 dst, TColor32 src, std::int32_t blendmode);

// Per channel round((1 - t)·a + t·b), halves to even; t is clamped to 0..1.
TColor32 LerpColor32(TColor32 a, TColor32 b, double t);
platform::TColor LerpColor(platform::TColor a, platform::TColor b, double t);

// Inclusive edges; Right < Left when nothing was found.
struct TRect32 {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Right = 0;
  std::int32_t Bottom = 0;
  friend bool operator==(const TRect32&, const TRect32&) = default;
};
inline constexpr TRect32 kNoRect32{0, 0, -1, -1};
constexpr bool RectEmpty(const TRect32& r) {
  return r.Right < r.Left || r.Bottom < r.Top;
}
// The smallest rectangle holding both; an empty one adds nothing.
constexpr TRect32 RectUnion(const TRect32& a, const TRect32& b) {
  if (RectEmpty(a)) {
    return b;
  }
  if (RectEmpty(b)) {
    return a;
  }
  return {a.Left < b.Left ? a.Left : b.Left, a.Top < b.Top ? a.Top : b.Top,
          a.Right > b.Right ? a.Right : b.Right, a.Bottom > b.Bottom ? a.Bottom : b.Bottom};
}

// A plain 32-bit picture owned by the program: s_w x s_h pixels, row-major, top row first.
// An empty bitmap has both sizes 0 and no pixels; a stored picture may come back as 0 x n or
// n x 0, which has no pixels either.
//
// A size past kMaxPixels throws std::length_error from every operation that makes a picture,
// before anything changes; loading from a stream returns false instead.
class TBitmap32 {
 public:
  std::int32_t s_w = 0;
  std::int32_t s_h = 0;
  std::vector<TColor32> s_data;

  TBitmap32() = default;
  // Nothing when either size is below 1.
  TBitmap32(std::int32_t w, std::int32_t h, TColor32 col = kTransparent32);
  // A device bitmap, with the alpha fix-up (see AssignDevice).
  explicit TBitmap32(const QImage& bbb);

  bool Empty() const { return s_data.empty(); }

  // A source without a positive width and height clears this bitmap.
  void Assign(const TBitmap32& bb32);
  // A device bitmap of any format: converted to 32 bits, then the alpha fix-up, because device
  // bitmaps carry no usable alpha unless some pixel says otherwise.
  void AssignDevice(const QImage& bbb);
  // Any picture drawn over opaque white, so what it leaves transparent comes out white.
  void AssignPicture(const QImage& graph);

  void Clear();
  // Nothing when either size is below 1; otherwise every pixel becomes `col`, also when the
  // size does not change.
  void Resize(std::int32_t neww, std::int32_t newh, TColor32 col = kTransparent32);
  // Keeps the picture, placed by `corner` in numeric-keypad layout (7 top-left, 5 centre,
  // 3 bottom-right; any other value counts as 7); the new area gets `col`.
  void Resize(std::int32_t neww, std::int32_t newh, std::int32_t corner, TColor32 col);
  // Shrinks to the pixels with alpha above 0 plus `bound` on every side.
  void Crop(std::int32_t bound);
  // Resamples with quality x quality sub-samples per pixel; transparent sub-samples count as
  // black with alpha 0, so shape edges darken.
  void Stretch(std::int32_t neww, std::int32_t newh, std::int32_t quality);
  TRect32 BoundingBox(std::int32_t tolerance) const;

  // Everything below clips to both bitmaps.
  TColor32 GetPixel(std::int32_t x, std::int32_t y) const;
  void SetPixel(std::int32_t x, std::int32_t y, TColor32 col);
  void DrawPixel(std::int32_t x, std::int32_t y, TColor32 col, std::int32_t blendmode);
  void FillRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, TColor32 col,
                std::int32_t blendmode);
  void Fill(TColor32 col, std::int32_t blendmode);
  // `bm` may be this bitmap.
  void DrawPart(std::int32_t x, std::int32_t y, const TBitmap32& bm, std::int32_t xo,
                std::int32_t yo, std::int32_t wo, std::int32_t ho, std::int32_t blendmode);
  void Draw(std::int32_t x, std::int32_t y, const TBitmap32& bm, std::int32_t blendmode);
  // Paints the solid `col` through the alpha of the region of `bm`.
  void ColorMaskedPart(std::int32_t x, std::int32_t y, const TBitmap32& bm, std::int32_t xo,
                       std::int32_t yo, std::int32_t wo, std::int32_t ho, TColor32 col);
  void ColorMasked(std::int32_t x, std::int32_t y, const TBitmap32& bm, TColor32 col);

  // Display onto a device bitmap. Targets that are not QImage::Format_ARGB32 are ignored;
  // pixels whose source lies outside this bitmap are left alone.
  void PaintPart(QImage& bm, std::int32_t x, std::int32_t y, std::int32_t xo, std::int32_t yo,
                 std::int32_t wo, std::int32_t ho, bool blend) const;
  void Paint(QImage& bm, std::int32_t x, std::int32_t y, bool blend) const;
  // Nearest-neighbour in 16.16 fixed point.
  void StretchPaintPart(QImage& bm, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                        std::int32_t xo, std::int32_t yo, std::int32_t wo, std::int32_t ho,
                        bool blend) const;
  void StretchPaint(QImage& bm, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                    bool blend) const;
  // Room and background pictures: the source is the wo x ho area from (0, 0) with (xo, yo)
  // the phase inside it, scaled to w x h and repeated when tiled, painted from (x, y) up to
  // (actualw, actualh).
  void StretchPaintTile(QImage& bm, std::int32_t x, std::int32_t y, float w, float h,
                        std::int32_t xo, std::int32_t yo, std::int32_t wo, std::int32_t ho,
                        bool blend, bool htiled, bool vtiled, std::int32_t actualw,
                        std::int32_t actualh) const;
  // Format_ARGB32 with all four bytes of every pixel; a null image for an empty bitmap.
  QImage CreateBitmap() const;

  // Version 800, width, height and, for a picture with pixels, a length-prefixed block of them.
  bool SaveToStream(model::CStream& str) const;
  // False (bitmap unchanged) on a wrong version, a short stream, negative sizes, a picture past
  // kMaxPixels or a pixel block of any other length.
  bool LoadFromStream(model::CStream& str);
};

// For pictures from sources that have no alpha information (device bitmaps, BMP, ICO, the
// clipboard): when no pixel has a non-zero alpha, every pixel becomes opaque.
void ApplyAlphaFixup(TBitmap32& bmp);

// Squares of size x size from the top left; the top-left square has col2 and the colours
// alternate like a chessboard. A size below 1 counts as 1.
TBitmap32 CheckerBitmap(std::int32_t w, std::int32_t h, std::int32_t size, TColor32 col1,
                        TColor32 col2);
// The colour picker's field: hue down the rows, value rising across the left half and
// saturation falling across the right half.
TBitmap32 HueSaturationField(std::int32_t w, std::int32_t h);
// The colour picker's 6 x 9 palette cells, the last row a grey ramp.
TBitmap32 PaletteBitmap(std::int32_t w, std::int32_t h);

// What every editor draws behind transparent pixels; process-wide and not kept between runs.
struct TTransparencySettings {
  bool blockPattern = true;
  std::int32_t blockSize = 16;
  platform::TColor singleColor{128, 128, 128};
  platform::TColor blockColor1{192, 192, 192};
  platform::TColor blockColor2{255, 255, 255};
};
TTransparencySettings& TransparencySettings();

TBitmap32 TransparencyBackdrop(std::int32_t w, std::int32_t h);
QImage TransparencyBackdropImage(std::int32_t w, std::int32_t h);

}  // namespace imaging
