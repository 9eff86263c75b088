#pragma once

#include "imaging/Bitmap32_Class.h"
#include "model/Sprite_Mask.h"
#include "model/Support_Record.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace model {

// A sprite: equally sized subimages with an origin, a bounding box and the settings its
// collision masks are made from. Subimages read from old files may differ in size or be empty,
// so nothing here assumes they share the first one's size.
class CSprite final : public CRecord {
 public:
  std::int32_t i_xorig = 0;
  std::int32_t i_yorig = 0;
  std::int32_t i_colkind = kMaskPrecise;
  std::int32_t i_coltolerance = 0;
  bool i_sepmasks = false;
  std::int32_t i_bboxmode = kBoxAutomatic;
  imaging::TRect32 i_bbox{0, 0, 0, 0};
  std::vector<imaging::TBitmap32> i_bitmap;
  // The masks as a game carries them; only a sprite read from a game has them.
  std::vector<TMask> i_masks;

  std::int32_t Count() const { return static_cast<std::int32_t>(i_bitmap.size()); }
  // Those of the first subimage; 32 x 32 without one.
  std::int32_t Width() const;
  std::int32_t Height() const;

  void SetCollisionTolerance(std::int32_t tolerance);
  void SetBoundingBoxMode(std::int32_t mode);

  void Clear() override;
  // No subimages; the box becomes 0,0,0,0 unless it is set by hand.
  void ClearImages();
  void Assign(const CSprite& ccc);
  void AddBitmap(const imaging::TBitmap32& bbb);
  // A copy of subimage `ind`; none when out of range.
  std::optional<imaging::TBitmap32> GetBitmap(std::int32_t ind) const;
  // The collision mask as a picture: of subimage `ind` with separate masks, else of all.
  imaging::TBitmap32 GetMaskBitmap(std::int32_t ind) const;
  // The masks the runner gets: one per subimage with separate masks, otherwise one combined.
  std::vector<TMask> Masks() const;

  // After images or the settings they are measured with change; a manual box stays.
  void UpdateBoundingBox();

  // The first subimage, scaled and placed by the origin, blended onto a Format_ARGB32 image.
  void Draw(QImage& bm, double x, double y, std::int32_t xoffset, std::int32_t yoffset,
            double scale) const;

  // 800 and 810, and the layouts 400..542 with BMP images. The sprite changes only when the
  // whole record read.
  bool LoadFromStream(CStream& str) override;
  // Executable form: transparent pixels recoloured, no editor settings, the masks appended.
  bool SaveToStream(CStream& str, bool exemode) override;
  // Version 800 with the masks into i_masks; the editor settings keep their defaults.
  bool LoadFromExeStream(CStream& str) override;
  std::unique_ptr<CRecord> Clone() const override;

  // Imports keep the sprite as it was unless the whole file could be used.
  // By extension: sprite file, animated GIF, or any picture (a strip when its name says so).
  bool LoadFromFile(const QString& fname);
  // The picture cut into `imgnumb` frames side by side, as a new sprite (settings cleared).
  bool LoadStripFromFile(const QString& fname, std::int32_t imgnumb);
  bool LoadFromSpriteFile(const QString& fname);
  bool SaveToSpriteFile(const QString& fname);

  // 16 x 16 for the resource tree.
  QImage GetIcon() const;
};

// The number of frames a picture's file name asks for: the digits after "_STRIP" in the base
// name (any case), 1 when there are none or they say 0.
std::int32_t StripFramesOf(const QString& fname);

}  // namespace model
