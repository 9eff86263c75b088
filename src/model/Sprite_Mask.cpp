#include "model/Sprite_Mask.h"

#include "model/Support_Stream.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace model {

using imaging::TBitmap32;
using imaging::TRect32;

namespace {

constexpr std::int32_t kMaskVersion = 800;
constexpr imaging::TColor32 kPreviewClear = 0x80FFFFFFu;
constexpr imaging::TColor32 kPreviewSet = 0x80000000u;

// The centre and radii of a disk or diamond filling `box`, in real arithmetic.
struct Ellipse {
  double cx;
  double cy;
  double rx;
  double ry;
};

Ellipse EllipseOf(TRect32 box) {
  const double cx = (static_cast<double>(box.Left) + box.Right) / 2;
  const double cy = (static_cast<double>(box.Top) + box.Bottom) / 2;
  return {cx, cy, cx - box.Left + 0.5, cy - box.Top + 0.5};
}

// How far (x, y) lies from the centre in the shape's own measure: 1 on the rim.
double ShapeMeasure(std::int32_t kind, const Ellipse& e, std::int32_t x, std::int32_t y) {
  const double dx = (x - e.cx) / e.rx;
  const double dy = (y - e.cy) / e.ry;
  return kind == kMaskDisk ? dx * dx + dy * dy : std::fabs(dx) + std::fabs(dy);
}

TRect32 Union(TRect32 a, TRect32 b) {
  return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
          std::max(a.Bottom, b.Bottom)};
}

// `box` limited to a w x h grid; may come out empty (Right < Left).
TRect32 Clipped(TRect32 box, std::int32_t w, std::int32_t h) {
  return {std::max(box.Left, 0), std::max(box.Top, 0), std::min(box.Right, w - 1),
          std::min(box.Bottom, h - 1)};
}

bool HasImage(const TBitmap32* bm) {
  return bm != nullptr && !bm->Empty() && bm->s_w > 0 && bm->s_h > 0;
}

// The box a mask of `bm` covers for the given mode: the image's own box at `tolerance`, the
// whole image, or `bbox` clipped to the image.
TRect32 MaskBox(const TBitmap32& bm, std::int32_t bbmode, TRect32 bbox, std::int32_t tolerance) {
  switch (bbmode) {
    case kBoxAutomatic:
      return bm.BoundingBox(tolerance);
    case kBoxFullImage:
      return {0, 0, bm.s_w - 1, bm.s_h - 1};
    default:
      return Clipped(bbox, bm.s_w, bm.s_h);
  }
}

}  // namespace

TMask::TMask(const TBitmap32* bm, std::int32_t bbmode, TRect32 bbox, std::int32_t kind,
             std::int32_t tolerance) {
  if (!HasImage(bm)) {
    return;
  }
  i_w = bm->s_w;
  i_h = bm->s_h;
  i_bbox = MaskBox(*bm, bbmode, bbox, tolerance);
  i_mask.assign(static_cast<std::size_t>(i_w) * static_cast<std::size_t>(i_h), 0);
  const TRect32 area = Clipped(i_bbox, i_w, i_h);
  const Ellipse e = EllipseOf(i_bbox);
  if ((kind == kMaskDisk || kind == kMaskDiamond) && !(e.rx > 0 && e.ry > 0)) {
    return;
  }
  for (std::int32_t y = area.Top; y <= area.Bottom; ++y) {
    const imaging::TColor32* pixels = &bm->s_data[static_cast<std::size_t>(y) * i_w];
    std::uint8_t* cells = &i_mask[static_cast<std::size_t>(y) * i_w];
    for (std::int32_t x = area.Left; x <= area.Right; ++x) {
      switch (kind) {
        case kMaskPrecise:
          cells[x] = static_cast<std::int32_t>(pixels[x] >> 24) > tolerance;
          break;
        case kMaskRectangle:
          cells[x] = 1;
          break;
        case kMaskDisk:
        case kMaskDiamond:
          cells[x] = ShapeMeasure(kind, e, x, y) <= 1;
          break;
        default:
          break;
      }
    }
  }
}

void TMask::Merge(const TBitmap32* bm, std::int32_t bbmode, TRect32 bbox, std::int32_t kind,
                  std::int32_t tolerance) {
  // The new image's mask is never kept whole: its box and, for precise masks, its cells are
  // what the merge needs, and a sprite of hundreds of large frames merges every one of them.
  TRect32 newBox{0, 0, 0, 0};
  if (HasImage(bm)) {
    newBox = MaskBox(*bm, bbmode, bbox, tolerance);
  }
  i_bbox = Union(i_bbox, newBox);
  if (kind == kMaskPrecise) {
    if (!HasImage(bm)) {
      return;
    }
    const TRect32 area = Clipped(newBox, std::min(i_w, bm->s_w), std::min(i_h, bm->s_h));
    for (std::int32_t y = area.Top; y <= area.Bottom; ++y) {
      const imaging::TColor32* pixels = &bm->s_data[static_cast<std::size_t>(y) * bm->s_w];
      std::uint8_t* cells = &i_mask[static_cast<std::size_t>(y) * i_w];
      for (std::int32_t x = area.Left; x <= area.Right; ++x) {
        cells[x] |=
            static_cast<std::uint8_t>(static_cast<std::int32_t>(pixels[x] >> 24) > tolerance);
      }
    }
    return;
  }
  const TRect32 area = Clipped(i_bbox, i_w, i_h);
  const Ellipse e = EllipseOf(i_bbox);
  const bool shaped = kind == kMaskDisk || kind == kMaskDiamond;
  if ((shaped && !(e.rx > 0 && e.ry > 0)) || (!shaped && kind != kMaskRectangle)) {
    return;
  }
  for (std::int32_t y = area.Top; y <= area.Bottom; ++y) {
    std::uint8_t* cells = &i_mask[static_cast<std::size_t>(y) * i_w];
    for (std::int32_t x = area.Left; x <= area.Right; ++x) {
      cells[x] = !shaped || ShapeMeasure(kind, e, x, y) < 1;
    }
  }
}

void TMask::WriteToStream(CStream& str) const {
  str.WriteInteger(kMaskVersion);
  str.WriteInteger(i_w);
  str.WriteInteger(i_h);
  str.WriteInteger(i_bbox.Left);
  str.WriteInteger(i_bbox.Right);
  str.WriteInteger(i_bbox.Bottom);
  str.WriteInteger(i_bbox.Top);
  // Each cell is a 4-byte Boolean; one buffer keeps large masks to a single write.
  std::vector<std::uint8_t> bytes(i_mask.size() * 4, 0);
  for (std::size_t i = 0; i < i_mask.size(); ++i) {
    bytes[i * 4] = i_mask[i];
  }
  str.WriteBytes(bytes.data(), bytes.size());
}

bool TMask::LoadFromStream(CStream& str) {
  if (str.ReadInteger() != kMaskVersion) {
    return false;
  }
  const std::int32_t w = str.ReadInteger();
  const std::int32_t h = str.ReadInteger();
  TRect32 box;
  box.Left = str.ReadInteger();
  box.Right = str.ReadInteger();
  box.Bottom = str.ReadInteger();
  box.Top = str.ReadInteger();
  if (w < 0 || h < 0) {
    return false;
  }
  const std::uint64_t cells = static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h);
  if (cells > str.Remaining() / 4) {
    return false;
  }
  std::vector<std::uint8_t> mask(static_cast<std::size_t>(cells));
  std::vector<std::uint8_t> bytes(mask.size() * 4);
  str.ReadBytes(bytes.data(), bytes.size());
  for (std::size_t i = 0; i < mask.size(); ++i) {
    std::int32_t value = 0;
    std::memcpy(&value, &bytes[i * 4], 4);
    mask[i] = value > 0;  // as every stored Boolean reads
  }
  i_w = w;
  i_h = h;
  i_bbox = box;
  i_mask = std::move(mask);
  return true;
}

TBitmap32 TMask::GetBitmap() const {
  TBitmap32 preview(i_w, i_h, kPreviewClear);
  for (std::size_t i = 0; i < preview.s_data.size(); ++i) {
    if (i_mask[i] != 0) {
      preview.s_data[i] = kPreviewSet;
    }
  }
  return preview;
}

}  // namespace model
