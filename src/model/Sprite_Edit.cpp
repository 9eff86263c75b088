/*
 * Lets the sprite editor change a sprite's pictures while several TEditSprite values share
 * unchanged pictures through shared pointers to const bitmaps. No picture is changed in place:
 * Insert, Replace and Apply build new bitmaps and swap pointers, so a picture shared with another
 * TEditSprite keeps its content there. The editing methods that add or change pictures check the
 * total pixel limit, and new pictures the per-picture limit, before the list changes. They throw
 * std::length_error on failure. A TEditSprite is made from a CSprite or a file and written back
 * with WriteTo.
 */
#include "model/Sprite_Edit.h"

#include "imaging/Bitmap32_Effects.h"
#include "imaging/Bitmap32_Files.h"
#include "model/Sprite_Class.h"

#include <algorithm>
#include <climits>
#include <stdexcept>
#include <unordered_set>
#include <utility>

namespace model {

using imaging::TBitmap32;
using imaging::TColor32;
using imaging::TRect32;

namespace {

constexpr std::int32_t kDefaultSize = 32;

// One s_data element per pixel. DistinctBytes counts 4 bytes for each.
std::int64_t PixelsOf(const TBitmap32& bm) {
  return static_cast<std::int64_t>(bm.s_data.size());
}

void RequireTotal(std::int64_t total) {
  if (total > kMaxSpritePixels) {
    throw std::length_error("sprite too large");
  }
}

void RequirePicture(const TBitmap32& bm) {
  if (!imaging::SizeAllowed(bm.s_w, bm.s_h)) {
    throw std::length_error("picture too large");
  }
}

// The box of the pixels with any alpha at all; kNoRect32 for a picture without one, which
// BoundingBox cannot say for a 1 x 1 picture.
TRect32 VisibleBox(const TBitmap32& bm) {
  // Alpha is the top byte of a TColor32.
  const bool visible =
      std::any_of(bm.s_data.begin(), bm.s_data.end(), [](TColor32 c) { return (c >> 24) != 0; });
  return visible ? bm.BoundingBox(0) : imaging::kNoRect32;
}

}  // namespace

bool SpriteSizeAllowed(std::int64_t frames, std::int64_t w, std::int64_t h) {
  if (frames < 0 || !imaging::SizeAllowed(w, h)) {
    return false;
  }
  // Testing each == 0 first avoids dividing by zero. Comparing frames against the quotient avoids
  // a product that could overflow.
  const std::int64_t each = w * h;
  return each == 0 || frames <= kMaxSpritePixels / each;
}

void RequireSpriteSize(std::int64_t frames, std::int64_t w, std::int64_t h) {
  if (!SpriteSizeAllowed(frames, w, h)) {
    throw std::length_error("sprite too large");
  }
}

TEditSprite::Shared TEditSprite::Make(TBitmap32 bm) {
  return std::make_shared<const TBitmap32>(std::move(bm));
}

TEditSprite::TEditSprite(std::int32_t w, std::int32_t h) {
  RequireSpriteSize(1, w, h);
  // A sprite made this way has one blank picture of the given size, or throws if that size is over
  // the limits.
  i_bitmap.push_back(Make(TBitmap32(w, h)));
}

// Only the origin and the pictures are taken. Collision settings and masks stay in the CSprite.
TEditSprite::TEditSprite(const CSprite& spr) : i_xorigin(spr.i_xorig), i_yorigin(spr.i_yorig) {
  i_bitmap.reserve(spr.i_bitmap.size());
  for (const TBitmap32& image : spr.i_bitmap) {
    i_bitmap.push_back(Make(image));
  }
}

// Any import failure gives a default-constructed TEditSprite rather than an error.
TEditSprite TEditSprite::FromFile(const QString& fname) {
  CSprite spr;
  if (!spr.LoadFromFile(fname)) {
    return {};
  }
  return TEditSprite(spr);
}

std::int32_t TEditSprite::Width() const {
  // Unlike CSprite::Width, an empty first picture also falls back to 32.
  return i_bitmap.empty() || i_bitmap.front()->Empty() ? kDefaultSize : i_bitmap.front()->s_w;
}

std::int32_t TEditSprite::Height() const {
  return i_bitmap.empty() || i_bitmap.front()->Empty() ? kDefaultSize : i_bitmap.front()->s_h;
}

const TBitmap32& TEditSprite::Image(std::int32_t ind) const {
  // at() throws std::out_of_range for a bad index. A negative index converts to a huge size_t and
  // fails the same way.
  return *i_bitmap.at(static_cast<std::size_t>(ind));
}

std::int64_t TEditSprite::Pixels() const {
  std::int64_t total = 0;
  for (const Shared& image : i_bitmap) {
    total += PixelsOf(*image);
  }
  return total;
}

bool TEditSprite::SharesImage(std::int32_t ind, const TEditSprite& other,
                              std::int32_t otherind) const {
  // The test compares pointers, so it is true only when both slots hold the very same shared
  // picture, as after InsertFrom, not merely equal pixels.
  return InRange(ind) && other.InRange(otherind) &&
         i_bitmap[static_cast<std::size_t>(ind)] ==
             other.i_bitmap[static_cast<std::size_t>(otherind)];
}

std::int64_t TEditSprite::DistinctBytes(const std::vector<TEditSprite>& sprites) {
  std::unordered_set<const TBitmap32*> seen;
  std::int64_t total = 0;
  for (const TEditSprite& sprite : sprites) {
    for (const Shared& image : sprite.i_bitmap) {
      // A picture shared by several sprites or slots is counted once, by address.
      if (seen.insert(image.get()).second) {
        total += PixelsOf(*image) * 4;
      }
    }
  }
  return total;
}

void TEditSprite::Clear() {
  i_bitmap.clear();
  i_xorigin = 0;
  i_yorigin = 0;
}

void TEditSprite::AddEmpty() {
  // The limit is checked here before a blank picture is built, and Insert checks it again.
  RequireTotal(Pixels() + std::int64_t{Width()} * Height());
  Add(TBitmap32(Width(), Height()));
}

void TEditSprite::InsertEmpty(std::int32_t ind) {
  AddEmpty();
  // The frame is appended, then rotated into place. An ind out of range leaves it at the end.
  Move(Count() - 1, ind);
}

void TEditSprite::Add(TBitmap32 bm) {
  Insert(Count(), std::move(bm));
}

void TEditSprite::Insert(std::int32_t ind, TBitmap32 bm) {
  RequirePicture(bm);
  RequireTotal(Pixels() + PixelsOf(bm));
  // Any index out of range, including Count(), appends.
  const std::size_t at = InRange(ind) ? static_cast<std::size_t>(ind) : i_bitmap.size();
  i_bitmap.insert(i_bitmap.begin() + static_cast<std::ptrdiff_t>(at), Make(std::move(bm)));
}

void TEditSprite::InsertFrom(std::int32_t ind, const TEditSprite& src, std::int32_t srcind) {
  if (!src.InRange(srcind)) {
    return;
  }
  // A copy of the reference: `src` may be this sprite, whose list the insertion moves.
  Shared image = src.i_bitmap[static_cast<std::size_t>(srcind)];
  RequireTotal(Pixels() + PixelsOf(*image));
  const std::size_t at = InRange(ind) ? static_cast<std::size_t>(ind) : i_bitmap.size();
  // The picture is shared with `src`, not copied.
  i_bitmap.insert(i_bitmap.begin() + static_cast<std::ptrdiff_t>(at), std::move(image));
}

void TEditSprite::Replace(std::int32_t ind, TBitmap32 bm) {
  if (!InRange(ind)) {
    return;
  }
  RequirePicture(bm);
  // The old picture's pixels are subtracted, so replacing with a picture of the same size always
  // passes the total check.
  RequireTotal(Pixels() - PixelsOf(Image(ind)) + PixelsOf(bm));
  i_bitmap[static_cast<std::size_t>(ind)] = Make(std::move(bm));
}

void TEditSprite::Delete(std::int32_t ind) {
  if (InRange(ind)) {
    i_bitmap.erase(i_bitmap.begin() + ind);
  }
}

void TEditSprite::Move(std::int32_t ind, std::int32_t newind) {
  if (!InRange(ind) || !InRange(newind) || ind == newind) {
    return;
  }
  // In [A,B,C,D], Move(0,2) gives [B,C,A,D] and Move(3,1) gives [A,D,B,C].
  const auto from = i_bitmap.begin() + ind;
  const auto to = i_bitmap.begin() + newind;
  if (ind < newind) {
    std::rotate(from, from + 1, to + 1);
  } else {
    std::rotate(to, from, from + 1);
  }
}

TBitmap32 TEditSprite::StripPicture() const {
  if (i_bitmap.empty() || i_bitmap.front()->Empty()) {
    return {};
  }
  const std::int64_t w = i_bitmap.front()->s_w;
  const std::int64_t h = i_bitmap.front()->s_h;
  // Frames are laid out at multiples of the first frame's width. Three 16 x 16 frames give a 48 x
  // 16 strip. The width is computed in 64 bits so it can be tested against INT32_MAX.
  const std::int64_t total = w * Count();
  if (total > INT32_MAX || !imaging::SizeAllowed(total, h)) {
    throw std::length_error("picture too large");
  }
  TBitmap32 strip(static_cast<std::int32_t>(total), static_cast<std::int32_t>(h));
  for (std::int32_t i = 0; i < Count(); ++i) {
    const TBitmap32& image = Image(i);
    strip.DrawPart(static_cast<std::int32_t>(i * w), 0, image, 0, 0, image.s_w, image.s_h,
                   imaging::kBlendCopy);
  }
  return strip;
}

bool TEditSprite::SaveAsPNG(const QString& fname) const {
  TBitmap32 strip;
  try {
    // Limit errors become a false result here instead of reaching the caller.
    strip = StripPicture();
  } catch (const std::length_error&) {
    return false;
  }
  return !strip.Empty() && imaging::SaveToImageFile(strip, fname);
}

void TEditSprite::Apply(std::int32_t ind, const std::function<void(TBitmap32&)>& change,
                        const TFrameProgress& progress) {
  // The changed images go into a new list that replaces the old one only when all are done,
  // so an image that fails leaves every image as it was.
  std::vector<Shared> images = i_bitmap;
  // An index out of range, such as the -1 the whole-sprite operations pass, selects every frame.
  // On an empty sprite the loop does nothing and progress is never called.
  const bool one = InRange(ind);
  const std::int32_t first = one ? ind : 0;
  const std::int32_t last = one ? ind : Count() - 1;
  const std::int32_t total = last - first + 1;
  for (std::int32_t k = first; k <= last; ++k) {
    // Each changed frame is a new bitmap, so the shared original is left unchanged for other
    // holders.
    auto fresh = std::make_shared<TBitmap32>(*images[static_cast<std::size_t>(k)]);
    change(*fresh);
    RequirePicture(*fresh);
    images[static_cast<std::size_t>(k)] = std::move(fresh);
    if (progress) {
      // With 5 frames, progress receives 1/5 through 5/5.
      progress(k - first + 1, total);
    }
  }
  std::int64_t pixels = 0;
  for (const Shared& image : images) {
    pixels += PixelsOf(*image);
  }
  RequireTotal(pixels);
  i_bitmap = std::move(images);
}

void TEditSprite::Resize(std::int32_t w, std::int32_t h, std::int32_t corner) {
  if (w < 1 || h < 1) {
    return;
  }
  // The total is checked for the target size before any frame is converted.
  RequireSpriteSize(Count(), w, h);
  Apply(-1, [=](TBitmap32& bm) { bm.Resize(w, h, corner, imaging::kTransparent32); });
}

void TEditSprite::Stretch(std::int32_t w, std::int32_t h, std::int32_t quality) {
  if (w < 1 || h < 1) {
    return;
  }
  RequireSpriteSize(Count(), w, h);
  Apply(-1, [=](TBitmap32& bm) { bm.Stretch(w, h, quality); });
}

// The box is the union of the visible pixels of all frames, so every frame is cut at the same
// place.
std::optional<TRect32> TEditSprite::Crop(std::int32_t bound) {
  TRect32 box = imaging::kNoRect32;
  for (const Shared& image : i_bitmap) {
    box = imaging::RectUnion(box, VisibleBox(*image));
  }
  if (imaging::RectEmpty(box) || bound < 0) {
    return std::nullopt;
  }
  // The box (5,3)-(14,10) with bound 2 gives 14 x 12, with the visible area drawn at (2,2). The
  // returned box is in the coordinates before cropping.
  const std::int64_t w = std::int64_t{box.Right} - box.Left + 1 + 2 * std::int64_t{bound};
  const std::int64_t h = std::int64_t{box.Bottom} - box.Top + 1 + 2 * std::int64_t{bound};
  RequireSpriteSize(Count(), w, h);
  Apply(-1, [&](TBitmap32& bm) {
    TBitmap32 fresh(static_cast<std::int32_t>(w), static_cast<std::int32_t>(h));
    fresh.DrawPart(bound, bound, bm, box.Left, box.Top, box.Right - box.Left + 1,
                   box.Bottom - box.Top + 1, imaging::kBlendCopy);
    bm = std::move(fresh);
  });
  return box;
}

void TEditSprite::Shift(std::int32_t x, std::int32_t y, bool h, bool v, std::int32_t ind) {
  Apply(ind, [=](TBitmap32& bm) { imaging::Shift(bm, x, y, h, v); });
}

// Like the effects below, one frame changes when ind is in range, otherwise all of them.
void TEditSprite::Mirror(std::int32_t ind) {
  Apply(ind, [](TBitmap32& bm) { imaging::Mirror(bm); });
}

void TEditSprite::Flip(std::int32_t ind) {
  Apply(ind, [](TBitmap32& bm) { imaging::Flip(bm); });
}

void TEditSprite::Erase(TColor32 col, std::int32_t ind) {
  Apply(ind, [=](TBitmap32& bm) { imaging::Erase(bm, col); });
}

void TEditSprite::BW(std::int32_t ind) {
  Apply(ind, [](TBitmap32& bm) { imaging::BlackAndWhite(bm); });
}

void TEditSprite::Invert(std::int32_t ind) {
  Apply(ind, [](TBitmap32& bm) { imaging::Invert(bm); });
}

void TEditSprite::Fade(TColor32 col, std::int32_t amount, std::int32_t ind) {
  Apply(ind, [=](TBitmap32& bm) { imaging::Fade(bm, col, amount); });
}

void TEditSprite::Transparency(std::int32_t amount, bool rel, std::int32_t ind) {
  Apply(ind, [=](TBitmap32& bm) { imaging::Transparency(bm, amount, rel); });
}

void TEditSprite::SetHue(std::int32_t hue, std::int32_t ind) {
  Apply(ind, [=](TBitmap32& bm) { imaging::SetHue(bm, hue); });
}

void TEditSprite::ShiftHue(std::int32_t hue, std::int32_t ind) {
  Apply(ind, [=](TBitmap32& bm) { imaging::ShiftHue(bm, hue); });
}

void TEditSprite::SetHuePartial(std::int32_t from, std::int32_t till, std::int32_t hue,
                                std::int32_t ind) {
  Apply(ind, [=](TBitmap32& bm) { imaging::SetHuePartial(bm, from, till, hue); });
}

void TEditSprite::ShiftHuePartial(std::int32_t from, std::int32_t till, std::int32_t hue,
                                  std::int32_t ind) {
  Apply(ind, [=](TBitmap32& bm) { imaging::ShiftHuePartial(bm, from, till, hue); });
}

void TEditSprite::ChangeValue(std::int32_t amount, std::int32_t ind) {
  Apply(ind, [=](TBitmap32& bm) { imaging::ChangeValue(bm, amount); });
}

void TEditSprite::ChangeSaturation(std::int32_t amount, std::int32_t ind) {
  Apply(ind, [=](TBitmap32& bm) { imaging::ChangeSaturation(bm, amount); });
}

void TEditSprite::RemoveBackground(TColor32 col, std::int32_t tolerance, std::int32_t ind) {
  Apply(ind, [=](TBitmap32& bm) { imaging::RemoveBackground(bm, col, tolerance); });
}

void TEditSprite::Blur(std::int32_t amount, bool docol, bool doalpha, std::int32_t ind) {
  Apply(ind, [=](TBitmap32& bm) { imaging::Blur(bm, amount, docol, doalpha); });
}

void TEditSprite::Sharpen(std::int32_t amount, bool docol, bool doalpha, std::int32_t ind) {
  Apply(ind, [=](TBitmap32& bm) { imaging::Sharpen(bm, amount, docol, doalpha); });
}

void TEditSprite::Rotate(double angle, std::int32_t ind) {
  // The arguments after the angle are fixed, so every rotation from here uses the same
  // imaging::Rotate options.
  Apply(ind, [=](TBitmap32& bm) { imaging::Rotate(bm, angle, false, 3, false); });
}

void TEditSprite::Scale(double xscale, double yscale, std::int32_t ind) {
  Apply(ind, [=](TBitmap32& bm) { imaging::Scale(bm, xscale, yscale); });
}

void TEditSprite::Skew(double xskew, double yskew, std::int32_t ind) {
  Apply(ind, [=](TBitmap32& bm) { imaging::Skew(bm, xskew, yskew); });
}

void TEditSprite::Outline(TColor32 col, bool inside, bool remove, bool smooth, std::int32_t ww,
                          std::int32_t ind) {
  Apply(ind, [=](TBitmap32& bm) { imaging::Outline(bm, col, inside, remove, smooth, ww); });
}

void TEditSprite::Glow(TColor32 col, std::int32_t size, bool inside, std::int32_t ind) {
  Apply(ind, [=](TBitmap32& bm) { imaging::Glow(bm, col, size, inside); });
}

void TEditSprite::Buttonize(TColor32 col, std::int32_t size, bool smooth, std::int32_t ind) {
  Apply(ind, [=](TBitmap32& bm) { imaging::Buttonize(bm, col, size, smooth); });
}

void TEditSprite::Shadow(TColor32 col, std::int32_t x, std::int32_t y, bool smooth,
                         std::int32_t ind) {
  Apply(ind, [=](TBitmap32& bm) { imaging::Shadow(bm, col, x, y, smooth); });
}

void TEditSprite::Gradient(TColor32 col1, TColor32 col2, std::int32_t kind, bool replace,
                           bool changealpha, std::int32_t ind) {
  Apply(ind, [=](TBitmap32& bm) { imaging::Gradient(bm, col1, col2, kind, replace, changealpha); });
}

void TEditSprite::SmoothEdges(std::int32_t ind) {
  Apply(ind, [](TBitmap32& bm) { imaging::SmoothEdges(bm); });
}

void TEditSprite::Solid(std::int32_t ind) {
  Apply(ind, [](TBitmap32& bm) { imaging::Solid(bm); });
}

// Each picture is copied into the CSprite. Its collision settings and i_masks are kept, and its
// bounding box is recomputed under its own mode from the new pictures.
void TEditSprite::WriteTo(CSprite& sprite) const {
  std::vector<TBitmap32> images;
  images.reserve(i_bitmap.size());
  for (const Shared& image : i_bitmap) {
    images.push_back(*image);
  }
  sprite.i_xorig = i_xorigin;
  sprite.i_yorig = i_yorigin;
  sprite.i_bitmap = std::move(images);
  sprite.UpdateBoundingBox();
}

}  // namespace model
