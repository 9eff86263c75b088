#pragma once

#include "imaging/Bitmap32_Class.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace model {

class CSprite;

// The most pixels all frames of one sprite may hold together; each frame on its own is also held
// to the picture cap (imaging::kMaxPixels).
inline constexpr std::int64_t kMaxSpritePixels = std::int64_t{1} << 28;

// Whether `frames` frames of w x h fit both caps; the products are formed in 64 bits.
bool SpriteSizeAllowed(std::int64_t frames, std::int64_t w, std::int64_t h);
// Throws std::length_error unless SpriteSizeAllowed.
void RequireSpriteSize(std::int64_t frames, std::int64_t w, std::int64_t h);

// Called after each frame of an operation on several: `done` of `total` frames finished.
using TFrameProgress = std::function<void(std::int32_t done, std::int32_t total)>;

// The sprite editor's working copy: the images and origin of a sprite.
//
// The images are shared, copy-on-write, between copies of a working copy, so that the undo
// states the editor keeps cost only the images a change replaced. Reading never copies; every
// operation that writes an image replaces it by a changed copy, leaving other holders alone.
//
// Per-image operations take `ind` last: an index within 0 .. Count() − 1 works on that image,
// any other value (the editors pass −1) on every image in order. An operation on several images
// is all or nothing: when one image fails, none has changed. Operations that make images throw
// std::length_error before anything changes when the result would pass the caps above.
class TEditSprite {
 public:
  std::int32_t i_xorigin = 0;
  std::int32_t i_yorigin = 0;

  // No images, origin (0, 0).
  TEditSprite() = default;
  // One transparent image of w x h.
  TEditSprite(std::int32_t w, std::int32_t h);
  // The images and origin of `spr`.
  explicit TEditSprite(const CSprite& spr);
  // A sprite file read through CSprite; no images when it cannot be read.
  static TEditSprite FromFile(const QString& fname);

  std::int32_t Count() const { return static_cast<std::int32_t>(i_bitmap.size()); }
  bool Empty() const { return i_bitmap.empty(); }
  // Those of the first image; 32 x 32 without one.
  std::int32_t Width() const;
  std::int32_t Height() const;
  // Image `ind`, which must exist.
  const imaging::TBitmap32& Image(std::int32_t ind) const;
  // The same as held, for those who keep something per image (the editor's icons): while held
  // it is never changed, and its address names it.
  std::shared_ptr<const imaging::TBitmap32> SharedImage(std::int32_t ind) const {
    return i_bitmap.at(static_cast<std::size_t>(ind));
  }
  bool InRange(std::int32_t ind) const { return ind >= 0 && ind < Count(); }
  // The pixels of every image together, in 64 bits.
  std::int64_t Pixels() const;
  // Whether image `ind` and image `otherind` of `other` are one and the same in memory.
  bool SharesImage(std::int32_t ind, const TEditSprite& other, std::int32_t otherind) const;
  // The bytes of the images the given working copies hold, each shared image counted once.
  static std::int64_t DistinctBytes(const std::vector<TEditSprite>& sprites);

  // Every image dropped, origin (0, 0).
  void Clear();
  // A transparent image of the sprite's size, appended.
  void AddEmpty();
  // AddEmpty, then moved to `ind` (it stays last when `ind` is out of range).
  void InsertEmpty(std::int32_t ind);
  void Add(imaging::TBitmap32 bm);
  // Before image `ind`; appended when `ind` is past the end or negative.
  void Insert(std::int32_t ind, imaging::TBitmap32 bm);
  // Image `srcind` of `src` put before image `ind` (appended as Insert does), its pixels shared
  // until either side changes them. Nothing when `srcind` is out of range.
  void InsertFrom(std::int32_t ind, const TEditSprite& src, std::int32_t srcind);
  void AddFrom(const TEditSprite& src, std::int32_t srcind) { InsertFrom(Count(), src, srcind); }
  // Ignored when out of range.
  void Replace(std::int32_t ind, imaging::TBitmap32 bm);
  void Delete(std::int32_t ind);
  // Image `ind` taken out and put at `newind`, those between shifting by one; ignored when
  // either is out of range or they are equal.
  void Move(std::int32_t ind, std::int32_t newind);

  // All images side by side: count × the first image's width by its height, each drawn at
  // i × that width in copy mode. Empty without images; std::length_error past the picture cap.
  imaging::TBitmap32 StripPicture() const;
  // False when there are no images, the strip passes the picture cap or the write fails.
  bool SaveAsPNG(const QString& fname) const;

  // `change` on image `ind` or on all (see above), with `progress` after each image.
  void Apply(std::int32_t ind, const std::function<void(imaging::TBitmap32&)>& change,
             const TFrameProgress& progress = {});

  // Geometry of every image.
  void Resize(std::int32_t w, std::int32_t h, std::int32_t corner);
  void Stretch(std::int32_t w, std::int32_t h, std::int32_t quality);
  // Every image cut to the box holding the visible pixels of all of them, with `bound` pixels
  // of margin on each side. Returns that box (before the margin); none, and nothing changes,
  // when no image has a visible pixel or `bound` is negative.
  std::optional<imaging::TRect32> Crop(std::int32_t bound);

  // The effects of the image editor, one image or all.
  void Shift(std::int32_t x, std::int32_t y, bool h, bool v, std::int32_t ind);
  void Mirror(std::int32_t ind);
  void Flip(std::int32_t ind);
  void Erase(imaging::TColor32 col, std::int32_t ind);
  void BW(std::int32_t ind);
  void Invert(std::int32_t ind);
  void Fade(imaging::TColor32 col, std::int32_t amount, std::int32_t ind);
  void Transparency(std::int32_t amount, bool rel, std::int32_t ind);
  void SetHue(std::int32_t hue, std::int32_t ind);
  void ShiftHue(std::int32_t hue, std::int32_t ind);
  void SetHuePartial(std::int32_t from, std::int32_t till, std::int32_t hue, std::int32_t ind);
  void ShiftHuePartial(std::int32_t from, std::int32_t till, std::int32_t hue, std::int32_t ind);
  void ChangeValue(std::int32_t amount, std::int32_t ind);
  void ChangeSaturation(std::int32_t amount, std::int32_t ind);
  void RemoveBackground(imaging::TColor32 col, std::int32_t tolerance, std::int32_t ind);
  void Blur(std::int32_t amount, bool docol, bool doalpha, std::int32_t ind);
  void Sharpen(std::int32_t amount, bool docol, bool doalpha, std::int32_t ind);
  // Counter-clockwise, canvas kept, quality 3.
  void Rotate(double angle, std::int32_t ind);
  void Scale(double xscale, double yscale, std::int32_t ind);
  void Skew(double xskew, double yskew, std::int32_t ind);
  void Outline(imaging::TColor32 col, bool inside, bool remove, bool smooth, std::int32_t ww,
               std::int32_t ind);
  void Glow(imaging::TColor32 col, std::int32_t size, bool inside, std::int32_t ind);
  void Buttonize(imaging::TColor32 col, std::int32_t size, bool smooth, std::int32_t ind);
  void Shadow(imaging::TColor32 col, std::int32_t x, std::int32_t y, bool smooth, std::int32_t ind);
  void Gradient(imaging::TColor32 col1, imaging::TColor32 col2, std::int32_t kind, bool replace,
                bool changealpha, std::int32_t ind);
  void SmoothEdges(std::int32_t ind);
  void Solid(std::int32_t ind);

  // The sprite takes copies of the images and the origin; its other settings stay, and its
  // bounding box is measured anew unless set by hand.
  void WriteTo(CSprite& sprite) const;

 private:
  using Shared = std::shared_ptr<const imaging::TBitmap32>;
  static Shared Make(imaging::TBitmap32 bm);

  std::vector<Shared> i_bitmap;
};

}  // namespace model
