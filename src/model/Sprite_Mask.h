#pragma once

#include "imaging/Bitmap32_Class.h"

#include <cstdint>
#include <vector>

namespace model {

class CStream;

// Shapes of a collision mask.
enum TMaskKind : std::int32_t {
  kMaskPrecise = 0,
  kMaskRectangle = 1,
  kMaskDisk = 2,
  kMaskDiamond = 3,
};

// Where a mask's box comes from.
enum TBoxMode : std::int32_t {
  kBoxAutomatic = 0,
  kBoxFullImage = 1,
  kBoxManual = 2,
};

// The collision mask the runner tests against: one flag per pixel of the sprite and the box
// that holds every set flag. Built when a sprite is written for the runner or previewed, and
// dropped afterwards.
class TMask {
 public:
  std::int32_t i_w = 0;
  std::int32_t i_h = 0;
  imaging::TRect32 i_bbox;

  TMask() = default;
  // The mask of one image; no image (or one without pixels) gives 0 x 0 with box 0,0,0,0.
  TMask(const imaging::TBitmap32* bm, std::int32_t bbmode, imaging::TRect32 bbox, std::int32_t kind,
        std::int32_t tolerance);

  bool Cell(std::int32_t x, std::int32_t y) const {
    return i_mask[static_cast<std::size_t>(y) * static_cast<std::size_t>(i_w) +
                  static_cast<std::size_t>(x)] != 0;
  }

  // Adds a further image with the same parameters: the box becomes the union of both, precise
  // masks take the union of their cells, the other shapes are redrawn over the union box.
  // Disks and diamonds are redrawn with a strict comparison, so their rim is a pixel thinner
  // than that of a single image's mask; the runner's files have always been made this way.
  void Merge(const imaging::TBitmap32* bm, std::int32_t bbmode, imaging::TRect32 bbox,
             std::int32_t kind, std::int32_t tolerance);

  // Version 800, the size, the box as left, right, bottom, top, then a Boolean per cell, row
  // by row.
  void WriteToStream(CStream& str) const;
  // False on another version or a size whose cells the stream cannot hold; the mask is then
  // unchanged.
  bool LoadFromStream(CStream& str);

  friend bool operator==(const TMask&, const TMask&) = default;

  // The preview: white at alpha 128, set cells black at alpha 128.
  imaging::TBitmap32 GetBitmap() const;

 private:
  // Row-major, one byte per cell; the stored form's order.
  std::vector<std::uint8_t> i_mask;
};

}  // namespace model
