/*
 * Holds a sprite's subimages and collision settings, and converts them between the project record,
 * the game's executable form and image files. Record reading goes through ReadCurrent or
 * ReadLegacy into a fresh sprite, which replaces this one only on success. The executable form
 * appends the masks that Masks builds, and LoadFromExeStream reads them back into i_masks. Imports
 * choose by extension between a sprite file, a GIF whose frames ComposeGif flattens, and a plain
 * picture cut into a strip by the count StripFramesOf finds. The setters, AddBitmap and the
 * picture imports call UpdateBoundingBox after changing images or box settings.
 */
#include "model/Sprite_Class.h"

#include "imaging/Bitmap32_Files.h"
#include "model/Resource_Image.h"
#include "model/Support_Stream.h"
#include "platform/Support_FileName.h"
#include "platform/Support_Round.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace model {

using imaging::TBitmap32;
using imaging::TRect32;

namespace {

// The version SaveToStream writes. 810 is accepted on reading with the same layout, and 400
// through 542 go through ReadLegacy.
constexpr std::int32_t kVersion = 800;
constexpr std::int32_t kNewestVersion = 810;
constexpr std::int32_t kOldestLegacy = 400;
constexpr std::int32_t kNewestLegacy = 542;
constexpr std::int32_t kDefaultSize = 32;
// What shows through a GIF's transparent pixels: the colour the sprite editor keys out.
constexpr imaging::TColor32 kGifBackground = imaging::MakeColor32(64, 128, 0, 255);
// A stored picture takes at least its version and two sizes; an old one at least an ignored
// Integer and a sub-stream's length. Counts are checked against these before reserving.
constexpr std::size_t kMinStoredImage = 12;
constexpr std::size_t kMinLegacyImage = 8;

// The order is Left, Right, Bottom, Top, not the field order. ReadBox must keep the same order.
void WriteBox(CStream& str, TRect32 box) {
  str.WriteInteger(box.Left);
  str.WriteInteger(box.Right);
  str.WriteInteger(box.Bottom);
  str.WriteInteger(box.Top);
}

TRect32 ReadBox(CStream& str) {
  TRect32 box;
  box.Left = str.ReadInteger();
  box.Right = str.ReadInteger();
  box.Bottom = str.ReadInteger();
  box.Top = str.ReadInteger();
  return box;
}

bool ReadImages(CStream& str, CSprite& spr) {
  spr.i_xorig = str.ReadInteger();
  spr.i_yorig = str.ReadInteger();
  const std::int32_t count = str.ReadInteger();
  // The check stops a corrupt count from reserving memory the stream cannot fill. With 120 bytes
  // remaining, at most 10 images are accepted.
  if (count < 0 || static_cast<std::size_t>(count) > str.Remaining() / kMinStoredImage) {
    return false;
  }
  spr.i_bitmap.resize(static_cast<std::size_t>(count));
  for (TBitmap32& image : spr.i_bitmap) {
    if (!image.LoadFromStream(str)) {
      return false;
    }
  }
  return true;
}

bool ReadCurrent(CStream& str, CSprite& spr) {
  if (!ReadImages(str, spr)) {
    return false;
  }
  spr.i_colkind = str.ReadInteger();
  spr.i_coltolerance = str.ReadInteger();
  spr.i_sepmasks = str.ReadBoolean();
  spr.i_bboxmode = str.ReadInteger();
  spr.i_bbox = ReadBox(str);
  return true;
}

// The two leading integers and the booleans read below without a target are skipped. Which
// booleans exist depends on the version. Version 542 has two after the transparency flag, version
// 400 has two extra before the origin, and versions 401 to 540 have one. Version 541 has none of
// these.
bool ReadLegacy(CStream& str, std::int32_t version, CSprite& spr) {
  str.ReadInteger();
  str.ReadInteger();
  spr.i_bbox = ReadBox(str);
  const bool transparent = str.ReadBoolean();
  bool smooth = false;
  if (version >= 542) {
    smooth = str.ReadBoolean();
    str.ReadBoolean();
  }
  spr.i_bboxmode = str.ReadInteger();
  // Old files store only a precise/rectangle choice. Tolerance 0 and separate masks are imposed.
  spr.i_colkind = str.ReadBoolean() ? kMaskPrecise : kMaskRectangle;
  spr.i_coltolerance = 0;
  spr.i_sepmasks = true;
  if (version == 400) {
    str.ReadBoolean();
  }
  if (version <= 540) {
    str.ReadBoolean();
  }
  spr.i_xorig = str.ReadInteger();
  spr.i_yorig = str.ReadInteger();
  const std::int32_t count = str.ReadInteger();
  if (count < 0 || static_cast<std::size_t>(count) > str.Remaining() / kMinLegacyImage) {
    return false;
  }
  spr.i_bitmap.resize(static_cast<std::size_t>(count));
  for (TBitmap32& image : spr.i_bitmap) {
    // Every image of the record is read with the record's transparency and smoothing flags.
    ReadLegacyImage(str, transparent, smooth, image);
  }
  return true;
}

// Every frame becomes a picture of the whole screen: a small GIF on a huge screen must not
// multiply into more memory than any picture may take.
bool ComposedGifAllowed(const imaging::GifAnimation& gif) {
  // The product is formed in 64 bits, so frame count times screen size cannot overflow before the
  // comparison.
  return imaging::SizeAllowed(gif.screenWidth, gif.screenHeight) &&
         static_cast<std::int64_t>(gif.frames.size()) * gif.screenWidth * gif.screenHeight <=
             imaging::kMaxPixels;
}

// The frames of an animated GIF as whole pictures. Disposal follows the GIF rules, so a GIF
// that stores only what changes between frames still gives complete frames.
std::vector<TBitmap32> ComposeGif(const imaging::GifAnimation& gif) {
  std::vector<TBitmap32> frames;
  frames.reserve(gif.frames.size());
  // The canvas starts in the key colour, and each frame is drawn over whatever the previous
  // disposal left.
  TBitmap32 canvas(gif.screenWidth, gif.screenHeight, kGifBackground);
  for (const imaging::GifFrame& frame : gif.frames) {
    TBitmap32 previous;
    // The canvas is saved before drawing, because RestorePrevious returns to the state this frame
    // found.
    if (frame.disposal == imaging::GifDisposal::RestorePrevious) {
      previous = canvas;
    }
    canvas.Draw(frame.left, frame.top, frame.image, imaging::kBlendNormal);
    // The snapshot is taken before disposal, so disposal affects only the frames that follow.
    frames.push_back(canvas);
    switch (frame.disposal) {
      case imaging::GifDisposal::RestoreBackground:
        canvas.FillRect(frame.left, frame.top, frame.image.s_w, frame.image.s_h, kGifBackground,
                        imaging::kBlendCopy);
        break;
      case imaging::GifDisposal::RestorePrevious:
        canvas = std::move(previous);
        break;
      default:
        break;
    }
  }
  return frames;
}

}  // namespace

std::int32_t CSprite::Width() const {
  return i_bitmap.empty() ? kDefaultSize : i_bitmap.front().s_w;
}

std::int32_t CSprite::Height() const {
  return i_bitmap.empty() ? kDefaultSize : i_bitmap.front().s_h;
}

void CSprite::SetCollisionTolerance(std::int32_t tolerance) {
  i_coltolerance = tolerance;
  UpdateBoundingBox();
}

void CSprite::SetBoundingBoxMode(std::int32_t mode) {
  i_bboxmode = mode;
  UpdateBoundingBox();
}

void CSprite::Clear() {
  *this = CSprite();
}

// A manual box survives because the user set it, not the images.
void CSprite::ClearImages() {
  i_bitmap.clear();
  if (i_bboxmode != kBoxManual) {
    i_bbox = {0, 0, 0, 0};
  }
}

void CSprite::Assign(const CSprite& ccc) {
  *this = ccc;
}

void CSprite::AddBitmap(const TBitmap32& bbb) {
  i_bitmap.push_back(bbb);
  UpdateBoundingBox();
}

std::optional<TBitmap32> CSprite::GetBitmap(std::int32_t ind) const {
  if (ind < 0 || ind >= Count()) {
    return std::nullopt;
  }
  return i_bitmap[static_cast<std::size_t>(ind)];
}

TBitmap32 CSprite::GetMaskBitmap(std::int32_t ind) const {
  // With separate masks, an index out of range gives TMask a null image. Otherwise the index is
  // ignored and the combined mask is used.
  if (i_sepmasks) {
    const TBitmap32* image =
        ind >= 0 && ind < Count() ? &i_bitmap[static_cast<std::size_t>(ind)] : nullptr;
    return TMask(image, i_bboxmode, i_bbox, i_colkind, i_coltolerance).GetBitmap();
  }
  const std::vector<TMask> combined = Masks();
  return combined.empty() ? TBitmap32() : combined.front().GetBitmap();
}

// The result is empty without subimages. With separate masks there is one mask per subimage,
// otherwise a single mask merged from all of them. LoadFromExeStream expects exactly this count.
std::vector<TMask> CSprite::Masks() const {
  std::vector<TMask> masks;
  if (i_bitmap.empty()) {
    return masks;
  }
  if (i_sepmasks) {
    masks.reserve(i_bitmap.size());
    for (const TBitmap32& image : i_bitmap) {
      masks.emplace_back(&image, i_bboxmode, i_bbox, i_colkind, i_coltolerance);
    }
    return masks;
  }
  masks.emplace_back(&i_bitmap.front(), i_bboxmode, i_bbox, i_colkind, i_coltolerance);
  for (std::size_t i = 1; i < i_bitmap.size(); ++i) {
    masks.front().Merge(&i_bitmap[i], i_bboxmode, i_bbox, i_colkind, i_coltolerance);
  }
  return masks;
}

void CSprite::UpdateBoundingBox() {
  if (i_bitmap.empty()) {
    i_bbox = {0, 0, 0, 0};
    return;
  }
  if (i_bboxmode == kBoxManual) {
    return;
  }
  if (i_bboxmode == kBoxFullImage) {
    i_bbox = {0, 0, Width() - 1, Height() - 1};
    return;
  }
  // The box starts inverted, with Left and Top at the far corner and Right and Bottom at 0, so the
  // first union takes that image's own box. Boxes (4,6,20,25) and (2,10,18,30) give (2,6,20,30).
  TRect32 box{Width() - 1, Height() - 1, 0, 0};
  for (const TBitmap32& image : i_bitmap) {
    const TRect32 own = image.BoundingBox(i_coltolerance);
    box = {std::min(box.Left, own.Left), std::min(box.Top, own.Top), std::max(box.Right, own.Right),
           std::max(box.Bottom, own.Bottom)};
  }
  i_bbox = box;
}

void CSprite::Draw(QImage& bm, double x, double y, std::int32_t xoffset, std::int32_t yoffset,
                   double scale) const {
  if (i_bitmap.empty()) {
    return;
  }
  const TBitmap32& image = i_bitmap.front();
  // Origins come from files; a place or size outside the target's coordinates draws nothing.
  const double left = xoffset + std::floor(x - scale * i_xorig);
  const double top = yoffset + std::floor(y - scale * i_yorig);
  // Adding 0.9999 rounds a fractional size up. Scale 1.5 on 5 pixels gives floor(8.4999) = 8,
  // while an exact 10 stays 10.
  const double w = std::floor(scale * image.s_w + 0.9999);
  const double h = std::floor(scale * image.s_h + 0.9999);
  if (!platform::FitsInt32(left) || !platform::FitsInt32(top) || !platform::FitsInt32(w) ||
      !platform::FitsInt32(h)) {
    return;
  }
  image.StretchPaint(bm, static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                     static_cast<std::int32_t>(w), static_cast<std::int32_t>(h), true);
}

bool CSprite::LoadFromStream(CStream& str) {
  const std::int32_t version = str.ReadInteger();
  CSprite fresh;
  bool ok = false;
  if (version == kVersion || version == kNewestVersion) {
    ok = ReadCurrent(str, fresh);
  } else if (version >= kOldestLegacy && version <= kNewestLegacy) {
    ok = ReadLegacy(str, version, fresh);
  }
  // On failure the sprite is reset to defaults, not kept.
  if (!ok) {
    Clear();
    return false;
  }
  *this = std::move(fresh);
  return true;
}

// The editor form mirrors ReadCurrent field for field. The executable form drops the collision
// kind, tolerance, box mode and box, and ends with the masks instead.
bool CSprite::SaveToStream(CStream& str, bool exemode) {
  str.WriteInteger(kVersion);
  str.WriteInteger(i_xorig);
  str.WriteInteger(i_yorig);
  str.WriteInteger(Count());
  for (const TBitmap32& image : i_bitmap) {
    const bool written =
        exemode ? RecoloredTransparent(image).SaveToStream(str) : image.SaveToStream(str);
    if (!written) {
      return false;
    }
  }
  if (!exemode) {
    str.WriteInteger(i_colkind);
    str.WriteInteger(i_coltolerance);
  }
  str.WriteBoolean(i_sepmasks);
  if (!exemode) {
    str.WriteInteger(i_bboxmode);
    WriteBox(str, i_bbox);
    return true;
  }
  for (const TMask& mask : Masks()) {
    mask.WriteToStream(str);
  }
  return true;
}

bool CSprite::LoadFromExeStream(CStream& str) {
  CSprite fresh;
  if (str.ReadInteger() != kVersion || !ReadImages(str, fresh)) {
    return false;
  }
  fresh.i_sepmasks = str.ReadBoolean();
  // The boolean converts to 1 when there are subimages, matching the single combined mask
  // SaveToStream writes.
  const std::size_t masks = fresh.i_sepmasks ? fresh.i_bitmap.size() : !fresh.i_bitmap.empty();
  fresh.i_masks.resize(masks);
  for (TMask& mask : fresh.i_masks) {
    if (!mask.LoadFromStream(str)) {
      return false;
    }
  }
  *this = std::move(fresh);
  return true;
}

std::unique_ptr<CRecord> CSprite::Clone() const {
  return std::make_unique<CSprite>(*this);
}

bool CSprite::LoadFromFile(const QString& fname) {
  // Lower-casing makes ".GIF" and ".Vzspr" match.
  const QString ext = platform::ExtractFileExt(fname).toLower();
  if (ext == QLatin1String(".vzspr")) {
    return LoadFromSpriteFile(fname);
  }
  if (ext == QLatin1String(".gif")) {
    imaging::GifAnimation gif;
    if (!imaging::ReadGifFrames(fname, gif) || !ComposedGifAllowed(gif)) {
      return false;
    }
    // The frames were composed before this call, so a failed or oversized GIF leaves the sprite as
    // it was. Origin and collision settings stay.
    ClearImages();
    i_bitmap = ComposeGif(gif);
    UpdateBoundingBox();
    return true;
  }
  return LoadStripFromFile(fname, StripFramesOf(fname));
}

bool CSprite::LoadStripFromFile(const QString& fname, std::int32_t imgnumb) {
  TBitmap32 picture;
  if (!imaging::LoadFromImageFile(picture, fname) || picture.Empty()) {
    return false;
  }
  // More frames than columns would make frames without pixels.
  const std::int32_t frames = std::clamp(imgnumb, 1, picture.s_w);
  const std::int32_t frameWidth = picture.s_w / frames;
  // Clear runs only after the picture loaded, so a failed load keeps the sprite. It resets the
  // origin and collision settings too.
  Clear();
  i_bitmap.reserve(static_cast<std::size_t>(frames));
  for (std::int32_t i = 0; i < frames; ++i) {
    TBitmap32 frame(frameWidth, picture.s_h);
    frame.DrawPart(0, 0, picture, i * frameWidth, 0, frameWidth, picture.s_h, imaging::kBlendCopy);
    i_bitmap.push_back(std::move(frame));
  }
  UpdateBoundingBox();
  return true;
}

bool CSprite::LoadFromSpriteFile(const QString& fname) {
  // Reading into a fresh sprite keeps this one unchanged when the record fails.
  return LoadRecordFile(fname, [this](CStream& record) {
    CSprite fresh;
    if (!fresh.LoadFromStream(record)) {
      return false;
    }
    *this = std::move(fresh);
    return true;
  });
}

bool CSprite::SaveToSpriteFile(const QString& fname) {
  CStream record;
  if (!SaveToStream(record, false)) {
    return false;
  }
  return SaveRecordFile(fname, record);
}

QImage CSprite::GetIcon() const {
  return ResourceIcon(i_bitmap.empty() ? TBitmap32() : i_bitmap.front());
}

std::int32_t StripFramesOf(const QString& fname) {
  const QString name = platform::ExtractFileName(fname);
  const QString ext = platform::ExtractFileExt(name);
  const QString base = name.left(name.size() - ext.size()).toUpper();
  // Only the first "_STRIP" counts. For "hero_strip12.png", the base is "HERO_STRIP12", and the
  // digits from position 10 give 12.
  const qsizetype at = base.indexOf(QLatin1String("_STRIP"));
  if (at < 0) {
    return 1;
  }
  // Saturates: no picture is wider than this many frames anyway.
  constexpr std::int32_t kMostFrames = 1 << 24;
  std::int32_t frames = 0;
  // isDigit also accepts non-ASCII digits, so the code-point test keeps only '0' to '9'. Digits
  // end at the first other character, so "a_strip4b" gives 4.
  for (qsizetype i = at + 6; i < base.size() && base[i].isDigit() && base[i] < QChar(128); ++i) {
    frames = std::min(frames * 10 + (base[i].unicode() - u'0'), kMostFrames);
  }
  return std::max(frames, 1);
}

}  // namespace model
