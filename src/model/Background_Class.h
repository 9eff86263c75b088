#pragma once

#include "imaging/Bitmap32_Class.h"
#include "model/Support_Record.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <cstdint>
#include <memory>

namespace model {

// A background: one picture that rooms draw behind or in front of their instances, and that may
// serve as a tile set cut into tiles of a fixed size, offset and separation.
class CBackground final : public CRecord {
 public:
  imaging::TBitmap32 i_bitmap;
  bool i_istileset = false;
  std::int32_t i_tilewidth = 16;
  std::int32_t i_tileheight = 16;
  std::int32_t i_tilexoff = 0;
  std::int32_t i_tileyoff = 0;
  std::int32_t i_tilehsep = 0;
  std::int32_t i_tilevsep = 0;

  std::int32_t Width() const { return i_bitmap.s_w; }
  std::int32_t Height() const { return i_bitmap.s_h; }

  void Clear() override;
  void Assign(const CBackground& obj);
  imaging::TBitmap32 GetBitmap() const { return i_bitmap; }
  // Copies the picture in; a null picture changes nothing.
  void AssignBitmap(const imaging::TBitmap32* bbb);

  // Version 710, and the layouts 400..543 of older programs, whose tile settings exist from 543
  // on and whose picture is a BMP with the transparency and smoothing applied after reading.
  // The background changes only when the whole record was read.
  bool LoadFromStream(CStream& str) override;
  // Version 710; in executable form without the tile settings, and with the colours of
  // invisible pixels taken from their neighbours.
  bool SaveToStream(CStream& str, bool exemode) override;
  // The picture alone; the tile settings keep their defaults.
  bool LoadFromExeStream(CStream& str) override;
  std::unique_ptr<CRecord> Clone() const override;

  // A ".vzbck" file (extension in any case) as a background file; any other as a picture, which
  // replaces the picture only and keeps the tile settings. False, and the background as it was,
  // when the file is missing or cannot be read.
  bool LoadFromFile(const QString& fname);
  // The magic 1234321 and the record in one compressed block. Loading fails, and changes
  // nothing, on a missing or unreadable file, another magic or a record that does not read.
  bool LoadFromBackgroundFile(const QString& fname);
  bool SaveToBackgroundFile(const QString& fname) const;
  // A name ending in ".png" or ".bmp" (any case) gets the picture in that format (a BMP without
  // its alpha); any other name a background file. False on an empty picture for the picture
  // formats, or a failed write, which leaves what was there before.
  bool SaveToFile(const QString& fname) const;

  // The 16 x 16 icon of the resource tree.
  QImage GetIcon() const;

  // The painters of the room editor. Targets other than QImage::Format_ARGB32 are left alone.

  // The picture at (x, y) in its own size, blended.
  void Draw(QImage& bm, std::int32_t x, std::int32_t y) const;
  // The picture stretched to w x h, copied without blending.
  void StretchDraw(QImage& bm, std::int32_t x, std::int32_t y, std::int32_t w,
                   std::int32_t h) const;
  // The part `r` of the picture, blended, at (x + scale * xoffset, y + scale * yoffset) in
  // scale * the part's size, both rounded down, the size after adding 0.9999 so that a part
  // never vanishes. The part is first clipped to the picture, and what remains lands where it
  // would have landed unclipped.
  void DrawPart(QImage& bm, std::int32_t x, std::int32_t y, std::int32_t xoffset,
                std::int32_t yoffset, const QRect& r, double scale) const;
  // Fills the area (x, y, w, h) of the target with the picture, blended. The picture's top-left
  // lies at (xo, yo) from the area's top-left, in target pixels; it is shown xscale * zoom by
  // yscale * zoom times its size and repeated in the tiled directions. In a tiled direction the
  // picture's start is moved by whole repetitions, counted in room pixels (target pixels / zoom),
  // to just left of (or above) the target, so the pattern covers the area and keeps its place
  // on the room grid while scrolling. Nothing for an empty picture or area, a scale or zoom
  // that is not positive, or a shown size below one pixel.
  void DrawTiled(QImage& bm, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                 std::int32_t xo, std::int32_t yo, bool htiled, bool vtiled, double xscale,
                 double yscale, double zoom) const;

  // The tile grid over a picture of the background drawn at (0, 0): for a tile set with tiles
  // wider and higher than 2 pixels, the outline of every tile in the picture and one further
  // row and column, each pixel inverted in its colour (XOR with white, alpha kept) so that the
  // lines show on any picture. Nothing otherwise.
  void DrawTileGrid(QImage& bm) const;
  // What the background window shows: the picture over the transparency backdrop, with the
  // tile grid. A null image for an empty picture.
  QImage PreviewImage() const;

 private:
  bool WriteRecord(CStream& str, bool exemode) const;
};

}  // namespace model
