/*
 * Reads and writes background records in the current layout and in legacy layouts, loads and saves
 * them as picture or background files, and paints them into ARGB32 targets for the room editor.
 * The stream loaders fill a fresh CBackground and move it into *this only after everything has
 * read, so a failed load leaves the object as it was. The painters clip to the target and check
 * that every coordinate fits in 32 bits before handing work to the bitmap's own paint methods.
 * DrawTiled aligns tiled starts through AlignedStart, and PreviewImage stacks the backdrop, the
 * picture and DrawTileGrid.
 */
#include "model/Background_Class.h"

#include "imaging/Bitmap32_Files.h"
#include "model/Resource_Image.h"
#include "model/Support_Bmp.h"
#include "model/Support_Stream.h"
#include "platform/Support_FileName.h"
#include "platform/Support_Round.h"

#include <algorithm>
#include <cmath>

namespace model {

using imaging::TBitmap32;
using imaging::TColor32;

namespace {

// The current layout; a stream starting with any other version goes to ReadLegacy.
constexpr std::int32_t kVersion = 710;
constexpr std::int32_t kOldestLegacy = 400;
constexpr std::int32_t kNewestLegacy = 543;
// Lines of the tile grid invert the colour and leave the alpha alone.
constexpr TColor32 kGridXor = 0x00FFFFFFu;
// DrawTileGrid draws nothing for tiles narrower or lower than this.
constexpr std::int32_t kSmallestGridTile = 3;

// The field order must match the non-executable branch of WriteRecord.
void ReadTileSettings(CStream& str, CBackground& back) {
  back.i_istileset = str.ReadBoolean();
  back.i_tilewidth = str.ReadInteger();
  back.i_tileheight = str.ReadInteger();
  back.i_tilexoff = str.ReadInteger();
  back.i_tileyoff = str.ReadInteger();
  back.i_tilehsep = str.ReadInteger();
  back.i_tilevsep = str.ReadInteger();
}

// Fails only on a version outside 400..543. Each version reads a different set of fields: 542
// reads two integers, the transparency flag, the smoothing flag and one more flag, then the
// picture flag; 400 reads the integers, the transparency flag, two more flags, then the picture
// flag.
bool ReadLegacy(CStream& str, std::int32_t version, CBackground& back) {
  if (version < kOldestLegacy || version > kNewestLegacy) {
    return false;
  }
  // Two integers this reader skips.
  str.ReadInteger();
  str.ReadInteger();
  const bool transparent = str.ReadBoolean();
  bool smooth = false;
  if (version >= 542) {
    smooth = str.ReadBoolean();
    str.ReadBoolean();
  }
  if (version == 400) {
    str.ReadBoolean();
  }
  if (version <= 540) {
    str.ReadBoolean();
  }
  if (version >= 543) {
    ReadTileSettings(str, back);
  }
  // A picture that does not decode leaves the background without one; the record still reads.
  if (str.ReadBoolean()) {
    ReadLegacyImage(str, transparent, smooth, back.i_bitmap);
  }
  // The picture flag may be false, leaving `back` with an empty picture.
  return true;
}

// The start of a tiled direction moved by whole periods to at most 0, keeping its remainder in
// room pixels. `period` is in room pixels too.
double AlignedStart(double start, double zoom, double period) {
  // Worked example: start 35, zoom 2, period 16. floor(17.5) is 17, and fmod gives 1, which is
  // above 0, so the rest becomes -15 and the result is -30. A negative rest such as -2 is kept and
  // gives -4.
  double rest = std::fmod(std::floor(start / zoom), period);
  if (rest > 0) {
    rest -= period;
  }
  return std::floor(zoom * rest);
}

}  // namespace

// Brings back every default member value: no tile set, 16 x 16 tiles and an empty picture.
void CBackground::Clear() {
  *this = CBackground();
}

void CBackground::Assign(const CBackground& obj) {
  *this = obj;
}

void CBackground::AssignBitmap(const TBitmap32* bbb) {
  if (bbb != nullptr) {
    i_bitmap = *bbb;
  }
}

// `read` is discarded on any failure, so the tile settings read before a failing picture never
// reach *this.
bool CBackground::LoadFromStream(CStream& str) {
  CBackground read;
  const std::int32_t version = str.ReadInteger();
  if (version == kVersion) {
    ReadTileSettings(str, read);
    if (!read.i_bitmap.LoadFromStream(str)) {
      return false;
    }
  } else if (!ReadLegacy(str, version, read)) {
    return false;
  }
  *this = std::move(read);
  return true;
}

// Matches the executable form that WriteRecord writes: the version and the picture only.
bool CBackground::LoadFromExeStream(CStream& str) {
  CBackground read;
  if (str.ReadInteger() != kVersion || !read.i_bitmap.LoadFromStream(str)) {
    return false;
  }
  *this = std::move(read);
  return true;
}

// Delegates to the const WriteRecord, which SaveToBackgroundFile shares.
bool CBackground::SaveToStream(CStream& str, bool exemode) {
  return WriteRecord(str, exemode);
}

bool CBackground::WriteRecord(CStream& str, bool exemode) const {
  str.WriteInteger(kVersion);
  if (exemode) {
    // Writes a recoloured copy and leaves the stored picture unchanged.
    return RecoloredTransparent(i_bitmap).SaveToStream(str);
  }
  str.WriteBoolean(i_istileset);
  str.WriteInteger(i_tilewidth);
  str.WriteInteger(i_tileheight);
  str.WriteInteger(i_tilexoff);
  str.WriteInteger(i_tileyoff);
  str.WriteInteger(i_tilehsep);
  str.WriteInteger(i_tilevsep);
  // The result reflects only the picture's save.
  return i_bitmap.SaveToStream(str);
}

std::unique_ptr<CRecord> CBackground::Clone() const {
  return std::make_unique<CBackground>(*this);
}

bool CBackground::LoadFromFile(const QString& fname) {
  if (platform::SameFileExt(fname, QStringLiteral(".vzbck"))) {
    return LoadFromBackgroundFile(fname);
  }
  TBitmap32 picture;
  if (!imaging::LoadFromImageFile(picture, fname)) {
    return false;
  }
  // Only the picture changes; the tile settings stay.
  i_bitmap = std::move(picture);
  return true;
}

bool CBackground::LoadFromBackgroundFile(const QString& fname) {
  return LoadRecordFile(fname, [this](CStream& record) { return LoadFromStream(record); });
}

bool CBackground::SaveToBackgroundFile(const QString& fname) const {
  CStream record;
  // The record is built in memory first, so a failed write never touches the file.
  if (!WriteRecord(record, false)) {
    return false;
  }
  return SaveRecordFile(fname, record);
}

bool CBackground::SaveToFile(const QString& fname) const {
  if (platform::SameFileExt(fname, QStringLiteral(".png"))) {
    return imaging::SaveToImageFile(i_bitmap, fname);
  }
  if (platform::SameFileExt(fname, QStringLiteral(".bmp"))) {
    const QImage picture = i_bitmap.CreateBitmap();
    const std::vector<std::uint8_t> bmp =
        picture.isNull() ? std::vector<std::uint8_t>{} : EncodeBmp24(picture);
    return !bmp.empty() && CStream(bmp.data(), bmp.size()).SaveToFile(fname);
  }
  // Any other extension, including ".vzbck", is written as a background file.
  return SaveToBackgroundFile(fname);
}

QImage CBackground::GetIcon() const {
  return ResourceIcon(i_bitmap);
}

void CBackground::Draw(QImage& bm, std::int32_t x, std::int32_t y) const {
  i_bitmap.Paint(bm, x, y, true);
}

void CBackground::StretchDraw(QImage& bm, std::int32_t x, std::int32_t y, std::int32_t w,
                              std::int32_t h) const {
  i_bitmap.StretchPaint(bm, x, y, w, h, false);
}

void CBackground::DrawPart(QImage& bm, std::int32_t x, std::int32_t y, std::int32_t xoffset,
                           std::int32_t yoffset, const QRect& r, double scale) const {
  // Example: r = (-4, 2, 10, 10) on an 8 x 8 picture clips to (0, 2, 8, 6), so clippedx is 4. At
  // scale 2 with x and xoffset 0, left is 8, where that column would have landed unclipped, and w
  // is floor(16.9999) = 16.
  const QRect part = r.intersected(QRect(0, 0, Width(), Height()));
  // The negated test also rejects a NaN scale.
  if (part.isEmpty() || !(scale > 0)) {
    return;
  }
  const double clippedx = static_cast<double>(part.left()) - r.left();
  const double clippedy = static_cast<double>(part.top()) - r.top();
  const double left = std::floor(x + scale * (xoffset + clippedx));
  const double top = std::floor(y + scale * (yoffset + clippedy));
  const double w = std::floor(scale * part.width() + 0.9999);
  const double h = std::floor(scale * part.height() + 0.9999);
  // Skipped when any value is outside int32, because the casts below would otherwise be undefined.
  if (!platform::FitsInt32(left) || !platform::FitsInt32(top) || !platform::FitsInt32(w) ||
      !platform::FitsInt32(h)) {
    return;
  }
  i_bitmap.StretchPaintPart(bm, static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                            static_cast<std::int32_t>(w), static_cast<std::int32_t>(h), part.left(),
                            part.top(), part.width(), part.height(), true);
}

void CBackground::DrawTiled(QImage& bm, std::int32_t x, std::int32_t y, std::int32_t w,
                            std::int32_t h, std::int32_t xo, std::int32_t yo, bool htiled,
                            bool vtiled, double xscale, double yscale, double zoom) const {
  if (i_bitmap.Empty() || w <= 0 || h <= 0 || !(xscale > 0) || !(yscale > 0) || !(zoom > 0) ||
      bm.isNull() || bm.format() != QImage::Format_ARGB32) {
    return;
  }
  const double shownw = Width() * xscale * zoom;
  const double shownh = Height() * yscale * zoom;
  if (!(std::floor(shownw) >= 1) || !(std::floor(shownh) >= 1)) {
    return;
  }
  // The area clipped to the target; the painter fills a view of exactly that part.
  const std::int64_t left = std::max<std::int64_t>(x, 0);
  const std::int64_t top = std::max<std::int64_t>(y, 0);
  const std::int64_t right = std::min<std::int64_t>(std::int64_t{x} + w, bm.width());
  const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{y} + h, bm.height());
  if (left >= right || top >= bottom) {
    return;
  }
  // Done in double so that x + xo cannot overflow.
  double startx = static_cast<double>(x) + xo;
  double starty = static_cast<double>(y) + yo;
  if (htiled) {
    startx = AlignedStart(startx, zoom, Width() * xscale);
  }
  if (vtiled) {
    starty = AlignedStart(starty, zoom, Height() * yscale);
  }
  // Relative to the clipped view's origin, which is (left, top) in `bm`.
  const double viewx = std::floor(startx) - static_cast<double>(left);
  const double viewy = std::floor(starty) - static_cast<double>(top);
  // A picture shown once that ends before the view, or one that lies further off than a
  // coordinate reaches, shows nothing of itself in it.
  if ((!htiled && viewx + shownw <= 0) || (!vtiled && viewy + shownh <= 0) ||
      !platform::FitsInt32(viewx) || !platform::FitsInt32(viewy)) {
    return;
  }
  const auto vieww = static_cast<std::int32_t>(right - left);
  const auto viewh = static_cast<std::int32_t>(bottom - top);
  // The view wraps bm's own pixels at (left, top) with bm's stride, 4 bytes per pixel, so painting
  // into it writes `bm`. It must not outlive `bm`.
  QImage view(bm.bits() + top * bm.bytesPerLine() + left * 4, vieww, viewh, bm.bytesPerLine(),
              QImage::Format_ARGB32);
  i_bitmap.StretchPaintTile(view, static_cast<std::int32_t>(viewx),
                            static_cast<std::int32_t>(viewy), static_cast<float>(shownw),
                            static_cast<float>(shownh), 0, 0, Width(), Height(), true, htiled,
                            vtiled, vieww, viewh);
}

void CBackground::DrawTileGrid(QImage& bm) const {
  if (!i_istileset || i_tilewidth < kSmallestGridTile || i_tileheight < kSmallestGridTile ||
      bm.isNull() || bm.format() != QImage::Format_ARGB32) {
    return;
  }
  const std::int64_t targetw = bm.width();
  const std::int64_t targeth = bm.height();
  // Each pixel is checked against the target, so outlines that cross its edge are cut off.
  const auto invert = [&](std::int64_t px, std::int64_t py) {
    if (px >= 0 && px < targetw && py >= 0 && py < targeth) {
      auto* row = reinterpret_cast<TColor32*>(bm.scanLine(static_cast<int>(py)));
      // The mask's alpha byte is 0, so the alpha stays as it was.
      row[px] ^= kGridXor;
    }
  };
  const std::int64_t tw = i_tilewidth;
  const std::int64_t th = i_tileheight;
  // Example: a 40-pixel-wide picture with 16-pixel tiles gives a = 0..3, which is four columns.
  for (std::int64_t a = 0; a <= Width() / tw + 1; ++a) {
    const std::int64_t left = i_tilexoff + a * (tw + i_tilehsep);
    // Skips a column that lies wholly outside the target, before its rows are walked.
    if (left >= targetw || left + tw <= 0) {
      continue;
    }
    for (std::int64_t b = 0; b <= Height() / th + 1; ++b) {
      const std::int64_t top = i_tileyoff + b * (th + i_tilevsep);
      if (top >= targeth || top + th <= 0) {
        continue;
      }
      // Every pixel of the outline once, so the corners invert like the rest; only the part
      // inside the target is visited, however large the tiles.
      for (std::int64_t px = std::max<std::int64_t>(left, 0); px < std::min(left + tw, targetw);
           ++px) {
        invert(px, top);
        invert(px, top + th - 1);
      }
      // Starts below the top row and ends above the bottom one, which were already inverted. With
      // tiles at least 3 high, these bounds never cross.
      for (std::int64_t py = std::max<std::int64_t>(top + 1, 0);
           py < std::min(top + th - 1, targeth); ++py) {
        invert(left, py);
        invert(left + tw - 1, py);
      }
    }
  }
}

QImage CBackground::PreviewImage() const {
  if (i_bitmap.Empty()) {
    return QImage();
  }
  // The backdrop matches the picture's size, so the grid lines up with the picture painted at (0,
  // 0).
  QImage preview = imaging::TransparencyBackdropImage(Width(), Height());
  i_bitmap.Paint(preview, 0, 0, true);
  DrawTileGrid(preview);
  return preview;
}

}  // namespace model
