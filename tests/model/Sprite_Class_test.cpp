/*
 * Tests the sprite model against expectations built separately from the code under test. TMask
 * makes a collision mask from one image using a bounding-box mode, a mask kind and an alpha
 * tolerance, merges further images into it, stores itself as integers and previews itself as a
 * half-transparent bitmap. CSprite holds frames and recomputes its box as images or settings
 * change. It saves an executable and an editable record, reads older layouts, and imports strips,
 * animated GIFs and sprite files. Picture and Cells turn rows of characters into images and masks
 * back into rows, while RecordWriter, WriteLegacy and OneBitBmp write reference bytes so output
 * can be compared byte for byte.
 */
#include "model/Sprite_Class.h"

#include "imaging/Bitmap32_Effects.h"
#include "imaging/Bitmap32_Files.h"
#include "model/Resource_Image.h"
#include "model/Support_Bmp.h"
#include "model/Support_Stream.h"
#include "support/GifWriter.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace model {
namespace {

using imaging::TBitmap32;
using imaging::TColor32;
using imaging::TRect32;
using testing_support::FreshFolder;
using testing_support::WriteWholeFile;

// Colours are ARGB with alpha in the top byte, so all three are fully opaque; kGifBackground is
// the screen colour the GIF test expects wherever a frame leaves a pixel transparent.
constexpr TColor32 kOpaqueRed = 0xFFFF0000u;
constexpr TColor32 kOpaqueBlue = 0xFF0000FFu;
constexpr TColor32 kGifBackground = 0xFF408000u;

// Rows of text: '#' opaque red, '.' fully transparent, digits alpha 10 x digit.
TBitmap32 Picture(const std::vector<std::string>& rows) {
  // Width is taken from the first row, so every row must be as long as it and the list must not be
  // empty.
  TBitmap32 image(static_cast<std::int32_t>(rows.front().size()),
                  static_cast<std::int32_t>(rows.size()));
  for (std::size_t y = 0; y < rows.size(); ++y) {
    for (std::size_t x = 0; x < rows[y].size(); ++x) {
      const char c = rows[y][x];
      // Invisible pixels keep a distinctive RGB, so a test can tell an untouched transparent pixel
      // from a recoloured one.
      TColor32 col = 0x00123456u;
      if (c == '#') {
        col = kOpaqueRed;
      } else if (c >= '0' && c <= '9') {
        // Multiplication binds tighter than the shift, so digit d gives alpha 10 x d over red: '5'
        // gives alpha 50, '9' gives 90, and no digit reaches full opacity.
        col = (TColor32(c - '0') * 10u << 24) | 0x00FF0000u;
      }
      image.SetPixel(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), col);
    }
  }
  return image;
}

// The mask as rows of '#' and '.'.
std::vector<std::string> Cells(const TMask& mask) {
  std::vector<std::string> rows;
  // Reads exactly i_w by i_h cells, so a mask of zero size gives an empty list.
  for (std::int32_t y = 0; y < mask.i_h; ++y) {
    std::string row;
    for (std::int32_t x = 0; x < mask.i_w; ++x) {
      row += mask.Cell(x, y) ? '#' : '.';
    }
    rows.push_back(row);
  }
  return rows;
}

// One TMask scenario: single holds the cells expected after construction, mergedWithItself the
// cells after merging the same image with the same arguments again, and box the i_bbox expected
// both times; bbox only matters in manual mode.
struct MaskCase {
  const char* name;
  std::vector<std::string> image;
  std::int32_t bbmode;
  TRect32 bbox;
  std::int32_t kind;
  std::int32_t tolerance;
  std::vector<std::string> single;
  std::vector<std::string> mergedWithItself;
  TRect32 box;
};

TEST(SpriteMask, EachKindAloneAndMerged) {
  const std::vector<std::string> solid4 = {"####", "####", "####", "####"};
  // Boxes are Left, Top, Right, Bottom. The manual box {-5, 1, 2, 99} is clipped to the 4 x 4
  // image as {0, 1, 2, 3}. With tolerance 40 the alpha-30 pixel drops out while alpha 50, alpha 90
  // and the opaque pixel stay, giving box {0, 1, 2, 2}. An image with nothing visible leaves left
  // and top at the far edge (2, 1) and right and bottom at 0.
  const std::vector<MaskCase> cases = {
      {"disk over the full image",
       solid4,
       kBoxFullImage,
       {},
       kMaskDisk,
       0,
       {".##.", "####", "####", ".##."},
       {".##.", "####", "####", ".##."},
       {0, 0, 3, 3}},
      // The rim of a diamond lies exactly at 1: kept alone, lost by the strict merge.
      {"diamond over the full image",
       solid4,
       kBoxFullImage,
       {},
       kMaskDiamond,
       0,
       {".##.", "####", "####", ".##."},
       {"....", ".##.", ".##.", "...."},
       {0, 0, 3, 3}},
      {"rectangle over a manual box clipped to the image",
       solid4,
       kBoxManual,
       {-5, 1, 2, 99},
       kMaskRectangle,
       0,
       {"....", "###.", "###.", "###."},
       {"....", "###.", "###.", "###."},
       {0, 1, 2, 3}},
      {"precise above the tolerance",
       {"..3.", ".59.", "#...", "...."},
       kBoxAutomatic,
       {},
       kMaskPrecise,
       40,
       {"....", ".##.", "#...", "...."},
       {"....", ".##.", "#...", "...."},
       {0, 1, 2, 2}},
      {"precise only inside a manual box",
       {"####", "####", "####", "####"},
       kBoxManual,
       {1, 1, 2, 2},
       kMaskPrecise,
       0,
       {"....", ".##.", ".##.", "...."},
       {"....", ".##.", ".##.", "...."},
       {1, 1, 2, 2}},
      {"nothing visible keeps the inverted box and no cells",
       {"...", "..."},
       kBoxAutomatic,
       {},
       kMaskRectangle,
       0,
       {"...", "..."},
       {"...", "..."},
       {2, 1, 0, 0}},
  };
  // The merge must not move the box, while the diamond case shows that the cells themselves can
  // still change.
  for (const MaskCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TBitmap32 image = Picture(c.image);
    TMask mask(&image, c.bbmode, c.bbox, c.kind, c.tolerance);
    EXPECT_EQ(Cells(mask), c.single);
    EXPECT_EQ(mask.i_bbox, c.box);
    mask.Merge(&image, c.bbmode, c.bbox, c.kind, c.tolerance);
    EXPECT_EQ(Cells(mask), c.mergedWithItself);
    EXPECT_EQ(mask.i_bbox, c.box);
  }
}

TEST(SpriteMask, MergeTakesTheUnionOfBoxesAndCells) {
  const TBitmap32 a = Picture({"#....", ".....", "....."});
  const TBitmap32 b = Picture({".....", ".....", "...#."});
  // Precise masks from two images of one size unite both cells and boxes: pixels at (0, 0) and (3,
  // 2) give box {0, 0, 3, 2}.
  TMask precise(&a, kBoxAutomatic, {}, kMaskPrecise, 0);
  precise.Merge(&b, kBoxAutomatic, {}, kMaskPrecise, 0);
  EXPECT_EQ(Cells(precise), (std::vector<std::string>{"#....", ".....", "...#."}));
  EXPECT_EQ(precise.i_bbox, (TRect32{0, 0, 3, 2}));

  // A rectangle mask fills the united box, so columns 0 to 3 of every row are set.
  TMask rect(&a, kBoxAutomatic, {}, kMaskRectangle, 0);
  rect.Merge(&b, kBoxAutomatic, {}, kMaskRectangle, 0);
  EXPECT_EQ(Cells(rect), (std::vector<std::string>{"####.", "####.", "####."}));

  // A larger further image adds only what lies over the first one's size.
  const TBitmap32 wide = Picture({"......#", "......#", "......#", "#######"});
  // The wide image's visible pixels all lie in column 6 or row 3, outside the 5 x 3 mask, so no
  // cell is added, yet the box still grows to cover them.
  TMask clipped(&a, kBoxAutomatic, {}, kMaskPrecise, 0);
  clipped.Merge(&wide, kBoxAutomatic, {}, kMaskPrecise, 0);
  EXPECT_EQ(Cells(clipped), (std::vector<std::string>{"#....", ".....", "....."}));
  EXPECT_EQ(clipped.i_bbox, (TRect32{0, 0, 6, 3}));
}

TEST(SpriteMask, NoImageGivesAnEmptyMask) {
  // Without an image the mask has no size, a zero box rather than an inverted one, and an empty
  // preview.
  const TMask none(nullptr, kBoxFullImage, {}, kMaskRectangle, 0);
  EXPECT_EQ(none.i_w, 0);
  EXPECT_EQ(none.i_h, 0);
  EXPECT_EQ(none.i_bbox, (TRect32{0, 0, 0, 0}));
  EXPECT_TRUE(none.GetBitmap().Empty());
}

TEST(SpriteMask, StoredFormAndPreview) {
  const TBitmap32 image = Picture({"#..", ".#."});
  const TMask mask(&image, kBoxAutomatic, {}, kMaskPrecise, 0);
  CStream str;
  mask.WriteToStream(str);
  CStream expected;
  // Expected stored form: version 800, width 3, height 2, the box {0, 0, 1, 1} written as left,
  // right, bottom, top (0, 1, 1, 0), then one integer per cell, row by row: 1 0 0, then 0 1 0.
  for (const std::int32_t v : {800, 3, 2, 0, 1, 1, 0, 1, 0, 0, 0, 1, 0}) {
    expected.WriteInteger(v);
  }
  EXPECT_EQ(str.Bytes(), expected.Bytes());

  str.SetPosition(0);
  TMask back;
  // Reading back must rebuild the same cells and box from those integers alone.
  ASSERT_TRUE(back.LoadFromStream(str));
  EXPECT_EQ(Cells(back), Cells(mask));
  EXPECT_EQ(back.i_bbox, mask.i_bbox);

  const TBitmap32 preview = mask.GetBitmap();
  // Set cells preview as half-transparent black and clear cells as half-transparent white, in
  // row-major order.
  EXPECT_EQ(preview.s_data, (std::vector<TColor32>{0x80000000u, 0x80FFFFFFu, 0x80FFFFFFu,
                                                   0x80FFFFFFu, 0x80000000u, 0x80FFFFFFu}));
}

TEST(SpriteMask, HostileStoredFormIsRefused) {
  // Writes the integers, rewinds, and reports whether a fresh mask accepts them.
  const auto read = [](std::vector<std::int32_t> values) {
    CStream str;
    for (const std::int32_t v : values) {
      str.WriteInteger(v);
    }
    str.SetPosition(0);
    TMask mask;
    return mask.LoadFromStream(str);
  };
  // Each record breaks one rule: an unknown version, a negative width, a 65536 x 65536 size, and a
  // 2 x 1 mask with only one cell value left in the stream.
  EXPECT_FALSE(read({700, 1, 1, 0, 0, 0, 0, 1}));
  EXPECT_FALSE(read({800, -1, 1, 0, 0, 0, 0, 1}));
  EXPECT_FALSE(read({800, 65536, 65536, 0, 0, 0, 0, 1}));
  EXPECT_FALSE(read({800, 2, 1, 0, 0, 0, 0, 1}));
}

// ---- The sprite ----

TEST(Sprite, BoundingBoxByMode) {
  CSprite spr;
  spr.i_bboxmode = kBoxManual;
  spr.i_bbox = {1, 2, 3, 4};
  // Manual mode does not keep the box when there is no image: it becomes zero, and the sprite
  // reports a default 32 x 32 size.
  spr.UpdateBoundingBox();
  EXPECT_EQ(spr.i_bbox, (TRect32{0, 0, 0, 0})) << "no images: zero box even by hand";
  EXPECT_EQ(spr.Width(), 32);
  EXPECT_EQ(spr.Height(), 32);

  spr.SetBoundingBoxMode(kBoxAutomatic);
  // AddBitmap recomputes the box; a 4 x 3 image with no visible pixel gives the inverted box {3,
  // 2, 0, 0}.
  spr.AddBitmap(Picture({"....", "....", "...."}));
  EXPECT_EQ(spr.i_bbox, (TRect32{3, 2, 0, 0})) << "nothing visible: inverted box";
  spr.AddBitmap(Picture({"....", ".5..", "...."}));
  spr.AddBitmap(Picture({"....", "....", "..#."}));
  // Automatic mode unites the frames: the alpha-50 pixel at (1, 1) and the opaque one at (2, 2)
  // give {1, 1, 2, 2}.
  EXPECT_EQ(spr.i_bbox, (TRect32{1, 1, 2, 2}));
  // A tolerance equal to a pixel's alpha hides that pixel, so only (2, 2) is left.
  spr.SetCollisionTolerance(50);
  EXPECT_EQ(spr.i_bbox, (TRect32{2, 2, 2, 2}));
  spr.SetBoundingBoxMode(kBoxFullImage);
  EXPECT_EQ(spr.i_bbox, (TRect32{0, 0, 3, 2}));
  spr.i_bbox = {9, 9, 9, 9};
  // Manual mode keeps whatever box was set, even after the images are cleared, while automatic
  // mode resets it to zero once nothing is left.
  spr.SetBoundingBoxMode(kBoxManual);
  EXPECT_EQ(spr.i_bbox, (TRect32{9, 9, 9, 9}));
  spr.ClearImages();
  EXPECT_EQ(spr.i_bbox, (TRect32{9, 9, 9, 9}));
  spr.SetBoundingBoxMode(kBoxAutomatic);
  spr.ClearImages();
  EXPECT_EQ(spr.i_bbox, (TRect32{0, 0, 0, 0}));
}

TEST(Sprite, RecolouringGivesInvisiblePixelsAVisibleNeighboursColour) {
  const TBitmap32 image = Picture({"...", ".#.", "..."});
  const TBitmap32 out = RecoloredTransparent(image);
  // Recoloured pixels take the neighbour's RGB but keep alpha 0, so the expected value is red with
  // its alpha byte cleared.
  const TColor32 red = kOpaqueRed & 0x00FFFFFFu;
  // Only the pixels beside the visible one change; a recoloured pixel is still invisible, so
  // the corners find no visible neighbour and keep their colour.
  const TColor32 old = 0x00123456u;
  EXPECT_EQ(out.s_data,
            (std::vector<TColor32>{old, red, old, red, kOpaqueRed, red, old, red, old}));
}

// What a sprite record is, written from its documented layout and nothing else.
struct RecordWriter {
  CStream str;
  void Int(std::int32_t v) { str.WriteInteger(v); }
  // An image is version 800, width and height, then, unless it is empty, a byte count of four per
  // pixel followed by the raw pixel words.
  void Image(const TBitmap32& image) {
    Int(800);
    Int(image.s_w);
    Int(image.s_h);
    if (!image.Empty()) {
      Int(static_cast<std::int32_t>(image.s_data.size() * 4));
      str.WriteBytes(image.s_data.data(), image.s_data.size() * 4);
    }
  }
  // A mask is version 800, its size, the box in left, right, bottom, top order, then one 1 or 0
  // per cell, row by row; the rows must match w and h.
  void Mask(std::int32_t w, std::int32_t h, TRect32 box, const std::vector<std::string>& rows) {
    for (const std::int32_t v : {800, w, h, box.Left, box.Right, box.Bottom, box.Top}) {
      Int(v);
    }
    for (const std::string& row : rows) {
      for (const char c : row) {
        Int(c == '#' ? 1 : 0);
      }
    }
  }
};

// Two 3 x 2 frames, each with one opaque pixel in opposite corners, origin (2, -1) and precise
// masks, so separate and combined masks differ visibly.
CSprite TwoFrameSprite(bool separate) {
  CSprite spr;
  spr.i_xorig = 2;
  spr.i_yorig = -1;
  spr.i_colkind = kMaskPrecise;
  spr.i_sepmasks = separate;
  spr.AddBitmap(Picture({"#..", "..."}));
  spr.AddBitmap(Picture({"...", "..#"}));
  return spr;
}

TEST(Sprite, ExecutableFormByteForByte) {
  for (const bool separate : {false, true}) {
    SCOPED_TRACE(separate ? "separate masks" : "one combined mask");
    CSprite spr = TwoFrameSprite(separate);
    CStream str;
    ASSERT_TRUE(spr.SaveToStream(str, true));

    RecordWriter w;
    // Header: version 800, origin x 2, origin y -1 and frame count 2; in the executable form the
    // images are stored recoloured.
    for (const std::int32_t v : {800, 2, -1, 2}) {
      w.Int(v);
    }
    w.Image(RecoloredTransparent(spr.i_bitmap[0]));
    w.Image(RecoloredTransparent(spr.i_bitmap[1]));
    // After the flag comes either one mask per frame, each boxed around its own pixel, or one mask
    // holding both pixels with the united box {0, 0, 2, 1}.
    w.Int(separate ? 1 : 0);
    if (separate) {
      w.Mask(3, 2, {0, 0, 0, 0}, {"#..", "..."});
      w.Mask(3, 2, {2, 1, 2, 1}, {"...", "..#"});
    } else {
      w.Mask(3, 2, {0, 0, 2, 1}, {"#..", "..#"});
    }
    EXPECT_EQ(str.Bytes(), w.str.Bytes());
  }
}

TEST(Sprite, ExecutableFormOfASpriteWithoutImagesHasNoMask) {
  CSprite spr;
  CStream str;
  ASSERT_TRUE(spr.SaveToStream(str, true));
  RecordWriter w;
  // A sprite without images writes the header with count 0 and a 0 flag, and no mask follows.
  for (const std::int32_t v : {800, 0, 0, 0, 0}) {
    w.Int(v);
  }
  EXPECT_EQ(str.Bytes(), w.str.Bytes());
}

TEST(Sprite, RecordRoundTripsAndReadsVersion810) {
  CSprite spr = TwoFrameSprite(true);
  spr.i_colkind = kMaskDiamond;
  spr.i_coltolerance = 17;
  spr.i_bboxmode = kBoxManual;
  spr.i_bbox = {-3, 4, 50, 60};
  CStream str;
  ASSERT_TRUE(spr.SaveToStream(str, false));

  RecordWriter w;
  // The header is the same, but the editable form keeps the images as they are. Then come kind,
  // tolerance, the separate flag, box mode, and the box {-3, 4, 50, 60} as left, right, bottom,
  // top.
  for (const std::int32_t v : {800, 2, -1, 2}) {
    w.Int(v);
  }
  w.Image(spr.i_bitmap[0]);
  w.Image(spr.i_bitmap[1]);
  for (const std::int32_t v :
       {std::int32_t{kMaskDiamond}, 17, 1, std::int32_t{kBoxManual}, -3, 50, 60, 4}) {
    w.Int(v);
  }
  EXPECT_EQ(str.Bytes(), w.str.Bytes());

  // Versions 800 and 810 must read the same layout. The first integer of a copy of the bytes is
  // overwritten, and each copy must load and leave nothing unread.
  for (const std::int32_t version : {800, 810}) {
    CStream in(str.Bytes());
    std::int32_t v = version;
    std::memcpy(in.Data(), &v, 4);
    CSprite back;
    ASSERT_TRUE(back.LoadFromStream(in)) << version;
    EXPECT_EQ(back.i_xorig, 2);
    EXPECT_EQ(back.i_yorig, -1);
    EXPECT_EQ(back.i_colkind, kMaskDiamond);
    EXPECT_EQ(back.i_coltolerance, 17);
    EXPECT_TRUE(back.i_sepmasks);
    EXPECT_EQ(back.i_bboxmode, kBoxManual);
    EXPECT_EQ(back.i_bbox, (TRect32{-3, 4, 50, 60}));
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.i_bitmap[1].s_data, spr.i_bitmap[1].s_data);
    EXPECT_EQ(in.Remaining(), 0u);
  }
}

// The layouts before 800, with BMP files made here.
struct LegacySprite {
  // undecodable adds one image entry after the others whose bytes are not a picture; images are
  // stored as BMP files.
  std::int32_t version;
  bool transparent = false;
  bool smooth = false;
  bool precise = true;
  std::vector<QImage> images;
  bool undecodable = false;
};

// Writes version, two zero integers, the box, the flags that version has, manual box mode, the
// precise flag, origin (7, 8), the image count, then each image as a zero integer followed by a
// BMP stream.
CStream WriteLegacy(const LegacySprite& l) {
  CStream s;
  s.WriteInteger(l.version);
  s.WriteInteger(0);
  s.WriteInteger(0);
  for (const std::int32_t v : {1, 5, 6, 2}) {  // left, right, bottom, top
    s.WriteInteger(v);
  }
  s.WriteBoolean(l.transparent);
  // Versions from 542 on add a smoothing flag and a further flag, always false here.
  if (l.version >= 542) {
    s.WriteBoolean(l.smooth);
    s.WriteBoolean(false);
  }
  s.WriteInteger(kBoxManual);
  s.WriteBoolean(l.precise);
  // Version 400 has one extra flag and every version up to 540 one more, so 400 writes both.
  if (l.version == 400) {
    s.WriteBoolean(true);
  }
  if (l.version <= 540) {
    s.WriteBoolean(true);
  }
  s.WriteInteger(7);
  s.WriteInteger(8);
  // The count includes the undecodable entry, so the reader meets it as an ordinary image.
  s.WriteInteger(static_cast<std::int32_t>(l.images.size() + (l.undecodable ? 1 : 0)));
  for (const QImage& image : l.images) {
    s.WriteInteger(0);
    const std::vector<std::uint8_t> bmp = EncodeBmp24(image);
    s.WriteStreamC(CStream(bmp.data(), bmp.size()));
  }
  if (l.undecodable) {
    s.WriteInteger(0);
    const char junk[] = "not a picture";
    s.WriteStreamC(CStream(junk, sizeof junk));
  }
  s.SetPosition(0);
  return s;
}

// Blue with a white background in its bottom-left corner's colour.
QImage BlueOnWhite() {
  // Two blue pixels at (1, 1) and (2, 1) on opaque white.
  QImage image(4, 3, QImage::Format_ARGB32);
  image.fill(0xFFFFFFFFu);
  image.setPixel(1, 1, 0xFF0000FFu);
  image.setPixel(2, 1, 0xFF0000FFu);
  return image;
}

TEST(SpriteLegacy, EveryVersionReadsItsLayout) {
  // Version 541 is written with precise off to check that it becomes the rectangle kind; every
  // version must consume the whole record and give tolerance 0 and separate masks.
  for (const std::int32_t version : {400, 500, 540, 541, 542}) {
    SCOPED_TRACE(version);
    CStream s = WriteLegacy({version, false, false, version != 541, {BlueOnWhite()}});
    CSprite spr;
    ASSERT_TRUE(spr.LoadFromStream(s));
    EXPECT_EQ(s.Remaining(), 0u);
    EXPECT_EQ(spr.i_bbox, (TRect32{1, 2, 5, 6}));
    EXPECT_EQ(spr.i_bboxmode, kBoxManual);
    EXPECT_EQ(spr.i_colkind, version != 541 ? kMaskPrecise : kMaskRectangle);
    EXPECT_EQ(spr.i_coltolerance, 0);
    EXPECT_TRUE(spr.i_sepmasks);
    EXPECT_EQ(spr.i_xorig, 7);
    EXPECT_EQ(spr.i_yorig, 8);
    ASSERT_EQ(spr.Count(), 1);
    EXPECT_EQ(spr.i_bitmap[0].GetPixel(0, 0), 0xFFFFFFFFu) << "opaque without the flag";
    EXPECT_EQ(spr.i_bitmap[0].GetPixel(1, 1), kOpaqueBlue);
  }
}

TEST(SpriteLegacy, TransparencySmoothingAndUndecodableImages) {
  // The undecodable entry is still counted, so the sprite holds two frames.
  CStream s = WriteLegacy({542, true, true, true, {BlueOnWhite()}, true});
  CSprite spr;
  ASSERT_TRUE(spr.LoadFromStream(s));
  ASSERT_EQ(spr.Count(), 2);
  const TBitmap32& image = spr.i_bitmap[0];
  // The transparency flag turns the white background fully transparent while keeping its RGB;
  // smoothing then lowers the blue pixels' alpha.
  EXPECT_EQ(image.GetPixel(0, 0), 0x00FFFFFFu);
  // Each blue pixel has seven transparent neighbours in its 3 x 3 block: 255 - 7 x 32.
  EXPECT_EQ(imaging::Alpha32(image.GetPixel(1, 1)), 255 - 7 * 32);
  EXPECT_EQ(imaging::Alpha32(image.GetPixel(2, 1)), 255 - 7 * 32);
  EXPECT_TRUE(spr.i_bitmap[1].Empty()) << "a picture that does not decode stays empty";

  // Smoothing works in place: a pixel lowered to 0 softens the ones after it.
  TBitmap32 chain = Picture({".1#"});
  chain.SetPixel(1, 0, 0x20FF0000u);
  // Pixel 1 starts at alpha 32 with one invisible neighbour and falls to 0; pixel 2 then finds
  // pixel 1 invisible and falls from 255 to 223.
  imaging::SmoothEdges(chain);
  EXPECT_EQ(imaging::Alpha32(chain.GetPixel(1, 0)), 0);
  EXPECT_EQ(imaging::Alpha32(chain.GetPixel(2, 0)), 255 - 32);
}

// A 1-bit BMP file of w x h pixels, all of palette entry 0.
std::vector<std::uint8_t> OneBitBmp(std::int32_t w, std::int32_t h) {
  // Each row is padded to whole 32-bit words: 11600 pixels take 363 words, or 1452 bytes, so the
  // pixel data is 1452 x 11600 zero bytes.
  const std::uint32_t row = static_cast<std::uint32_t>((w + 31) / 32 * 4);
  const std::uint32_t pixels = row * static_cast<std::uint32_t>(h);
  // A 14-byte file header, a 40-byte info header and a two-entry palette come before the pixels.
  std::vector<std::uint8_t> bmp(14 + 40 + 8 + pixels, 0);
  const auto put = [&bmp](std::size_t at, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) {
      bmp[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    }
  };
  // Fills in file size, pixel offset 62, header size, width, height, one plane and one bit per
  // pixel, little-endian; palette entry 1 becomes white and entry 0 stays black, which every pixel
  // uses.
  bmp[0] = 'B';
  bmp[1] = 'M';
  put(2, static_cast<std::uint32_t>(bmp.size()), 4);
  put(10, 14 + 40 + 8, 4);
  put(14, 40, 4);
  put(18, static_cast<std::uint32_t>(w), 4);
  put(22, static_cast<std::uint32_t>(h), 4);
  put(26, 1, 2);
  put(28, 1, 2);
  put(54 + 4, 0x00FFFFFF, 4);
  return bmp;
}

TEST(SpriteLegacy, PicturesPastTheLargestSizeStayEmpty) {
  // Compressed, 2^27 pixels and a little more take a few kilobytes.
  const std::vector<std::uint8_t> huge = OneBitBmp(11600, 11600);
  CStream s;
  // A 542 record written by hand in WriteLegacy's layout: zero box and flags, precise set, origin
  // 0 and one image.
  for (const std::int32_t v : {542, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1}) {
    s.WriteInteger(v);
  }
  s.WriteInteger(0);
  s.WriteStreamC(CStream(huge.data(), huge.size()));
  s.SetPosition(0);
  CSprite spr;
  ASSERT_TRUE(spr.LoadFromStream(s));
  ASSERT_EQ(spr.Count(), 1);
  // 11600 x 11600 = 134,560,000 pixels is just over 2^27 = 134,217,728, so the picture is dropped
  // while the load itself succeeds.
  EXPECT_TRUE(spr.i_bitmap[0].Empty());
}

TEST(SpriteLegacy, BadRecordsFail) {
  CStream valid = WriteLegacy({542, false, false, true, {BlueOnWhite()}});
  // Cuts the valid record at every seventh length from 4 bytes on; a cut load may return false or
  // throw StreamError, and both count as failure.
  for (std::size_t cut = 4; cut < valid.Size(); cut += 7) {
    CStream s(valid.Data(), cut);
    CSprite spr;
    bool ok = true;
    try {
      ok = spr.LoadFromStream(s);
    } catch (const StreamError&) {
      ok = false;
    }
    EXPECT_FALSE(ok) << "cut at " << cut;
  }
  // Versions just outside or between the accepted ones are refused after reading only the version.
  for (const std::int32_t version : {399, 543, 700, 801, -1}) {
    CStream s;
    s.WriteInteger(version);
    s.SetPosition(0);
    CSprite spr;
    EXPECT_FALSE(spr.LoadFromStream(s)) << version;
  }
  // An absurd count is refused before anything is reserved.
  for (const std::int32_t version : {542, 800}) {
    CStream s;
    s.WriteInteger(version);
    // For 800 the count follows the two origin integers; for 542 it follows 13 integers, as in the
    // hand-written record above.
    const std::int32_t fields = version == 800 ? 2 : 13;
    for (int i = 0; i < fields; ++i) {
      s.WriteInteger(0);
    }
    s.WriteInteger(0x7FFFFFFF);
    s.SetPosition(0);
    CSprite spr;
    EXPECT_FALSE(spr.LoadFromStream(s)) << version;
  }
}

// ---- Imports ----

QString SavePicture(const QString& folder, const QString& name, const TBitmap32& image) {
  // The parts are joined without a separator, so the folder must end in one.
  const QString path = folder + name;
  EXPECT_TRUE(imaging::SaveToImageFile(image, path));
  return path;
}

TEST(SpriteImport, StripsByFileName) {
  // A 256 x 32 red strip with columns 32 to 63 blue, so splitting into eight puts blue only in
  // frame 1.
  TBitmap32 strip(256, 32, kOpaqueRed);
  strip.FillRect(32, 0, 32, 32, kOpaqueBlue, imaging::kBlendCopy);
  const QString folder = FreshFolder();
  ASSERT_TRUE(QDir(folder).mkpath(QStringLiteral("art_strip4")));

  struct Case {
    QString name;
    std::int32_t frames;
    std::int32_t width;
  };
  // Only digits after "_strip" in the file name count. None, or 0, gives one frame, and a folder
  // with a strip name counts for nothing. Letters after the digits do not stop the count, giving 3
  // frames of 256 / 3 = 85 pixels. A count beyond the width ends as 256 frames one pixel wide.
  for (const Case& c : {Case{"walk_strip8.png", 8, 32}, Case{"walk_STRIP.png", 1, 256},
                        Case{"walk_Strip0.png", 1, 256}, Case{"art_strip4/walk.png", 1, 256},
                        Case{"a_strip3b.png", 3, 85}, Case{"x_strip9999999999.png", 256, 1}}) {
    SCOPED_TRACE(c.name.toStdString());
    CSprite spr;
    spr.i_xorig = 5;
    ASSERT_TRUE(spr.LoadFromFile(SavePicture(folder, c.name, strip)));
    ASSERT_EQ(spr.Count(), c.frames);
    EXPECT_EQ(spr.Width(), c.width);
    EXPECT_EQ(spr.Height(), 32);
    EXPECT_EQ(spr.i_xorig, 0) << "a strip is a new sprite";
    // Every pixel is opaque, so each frame's box spans its full size.
    EXPECT_EQ(spr.i_bbox, (TRect32{0, 0, c.width - 1, 31}));
  }
  CSprite spr;
  ASSERT_TRUE(spr.LoadFromFile(folder + QStringLiteral("walk_strip8.png")));
  EXPECT_EQ(spr.i_bitmap[1].GetPixel(0, 0), kOpaqueBlue);
  EXPECT_EQ(spr.i_bitmap[2].GetPixel(0, 0), kOpaqueRed);
}

TEST(SpriteImport, StripFramesOfNames) {
  // The name may lack an extension, and "_strip" must sit right before the digits: a dot in either
  // place gives 1.
  EXPECT_EQ(StripFramesOf(QStringLiteral("/x/y/run_strip12.png")), 12);
  EXPECT_EQ(StripFramesOf(QStringLiteral("/x/y/run_strip12")), 12);
  EXPECT_EQ(StripFramesOf(QStringLiteral("/x/a_strip5/run.png")), 1);
  EXPECT_EQ(StripFramesOf(QStringLiteral("run.strip5.png")), 1);
  EXPECT_EQ(StripFramesOf(QStringLiteral("run_strip.7.png")), 1);
}

// A 4 x 3 screen; each case one frame whose disposal shapes the frame after it.
TEST(SpriteImport, AnimatedGifFramesFollowTheirDisposal) {
  // secondFrameRow0 is the first row expected in frame 2 after frame 1's disposal.
  struct Case {
    const char* name;
    int disposal;
    std::vector<TColor32> secondFrameRow0;
  };
  const TColor32 g = kGifBackground;
  const TColor32 r = kOpaqueRed;
  const TColor32 b = kOpaqueBlue;
  for (const Case& c : {Case{"leave in place", DISPOSE_DO_NOT, {g, r, b, g}},
                        Case{"unspecified", DISPOSAL_UNSPECIFIED, {g, r, b, g}},
                        Case{"restore to background", DISPOSE_BACKGROUND, {g, g, b, g}},
                        Case{"restore previous", DISPOSE_PREVIOUS, {g, g, b, g}}}) {
    SCOPED_TRACE(c.name);
    // Frame 1: red at (1,0) and a transparent pixel (index 0) at (2,0), placed at x = 1.
    // Frame 2: blue at (2,0), placed at x = 2 with its second pixel transparent.
    const std::vector<std::uint8_t> gif =
        WriteGif(4, 3,
                 {{1, 0, 2, 1, false, c.disposal, 0, 0, {1, 0}},
                  {2, 0, 2, 1, false, DISPOSE_DO_NOT, 0, 0, {3, 0}}});
    // The upper-case extension must still be recognised as a GIF.
    const QString path = FreshFolder() + QStringLiteral("anim.GIF");
    WriteWholeFile(path, QByteArray(reinterpret_cast<const char*>(gif.data()),
                                    static_cast<qsizetype>(gif.size())));
    CSprite spr;
    ASSERT_TRUE(spr.LoadFromFile(path));
    ASSERT_EQ(spr.Count(), 2);
    EXPECT_EQ(spr.Width(), 4);
    EXPECT_EQ(spr.Height(), 3);
    // Frame 1 paints red at (1, 0) and leaves (2, 0) transparent, so the background shows there.
    EXPECT_EQ(
        std::vector<TColor32>(spr.i_bitmap[0].s_data.begin(), spr.i_bitmap[0].s_data.begin() + 4),
        (std::vector<TColor32>{g, r, g, g}));
    // Leaving frame 1 in place keeps its red under frame 2; restoring the background or the
    // previous canvas clears it, and the canvas before frame 1 was plain background, so both give
    // the same row.
    EXPECT_EQ(
        std::vector<TColor32>(spr.i_bitmap[1].s_data.begin(), spr.i_bitmap[1].s_data.begin() + 4),
        c.secondFrameRow0);
    EXPECT_EQ(spr.i_bbox, (TRect32{0, 0, 3, 2})) << "every frame is opaque";
  }
}

TEST(SpriteImport, FailedImportsLeaveTheSpriteAsItWas) {
  const QString folder = FreshFolder();
  const std::vector<std::uint8_t> gif = WriteGif(4, 3, {{0, 0, 2, 1, false, 0, 0, 0, {1, 0}}});
  const auto write = [&](const QString& name, QByteArray bytes) {
    WriteWholeFile(folder + name, bytes);
    return folder + name;
  };
  const QByteArray whole(reinterpret_cast<const char*>(gif.data()),
                         static_cast<qsizetype>(gif.size()));
  const std::vector<std::uint8_t> noFrames = WriteGif(4, 3, {});
  // Three whole-screen copies of an 8000 x 8000 screen are more than any picture may hold.
  const std::vector<std::uint8_t> huge =
      WriteGif(8000, 8000, std::vector<GifFrameFixture>(3, {0, 0, 1, 1, false, 1, 0, -1, {1}}));
  // A cut GIF, a GIF with no frames, an oversize animation, a non-picture PNG, two malformed
  // sprite files and a missing file must all fail.
  const QStringList broken = {
      write(QStringLiteral("cut.gif"), whole.left(whole.size() - 8)),
      write(QStringLiteral("empty.gif"), QByteArray(reinterpret_cast<const char*>(noFrames.data()),
                                                    static_cast<qsizetype>(noFrames.size()))),
      write(QStringLiteral("huge.gif"), QByteArray(reinterpret_cast<const char*>(huge.data()),
                                                   static_cast<qsizetype>(huge.size()))),
      write(QStringLiteral("junk.png"), QByteArray("not a picture")),
      write(QStringLiteral("junk.vzspr"), QByteArray("\x91\xD5\x12\x00garbage", 11)),
      write(QStringLiteral("magic.vzspr"), QByteArray("\x01\x02\x03\x04", 4)),
      folder + QStringLiteral("missing.png"),
  };
  for (const QString& path : broken) {
    SCOPED_TRACE(path.toStdString());
    CSprite spr = TwoFrameSprite(false);
    // The origin is changed so that a failure that still reset the sprite would show.
    spr.i_xorig = 11;
    EXPECT_FALSE(spr.LoadFromFile(path));
    // Each failure must leave the frame count, the origin and the pixels as they were before the
    // call.
    EXPECT_EQ(spr.Count(), 2);
    EXPECT_EQ(spr.i_xorig, 11);
    EXPECT_EQ(spr.i_bitmap[0].s_data, TwoFrameSprite(false).i_bitmap[0].s_data);
  }
}

TEST(SpriteImport, SpriteFilesRoundTrip) {
  const QString path = FreshFolder() + QStringLiteral("hero.vzspr");
  CSprite spr = TwoFrameSprite(true);
  spr.i_coltolerance = 3;
  ASSERT_TRUE(spr.SaveToSpriteFile(path));
  CSprite back;
  ASSERT_TRUE(back.LoadFromFile(path));
  CStream a;
  CStream b;
  spr.SaveToStream(a, false);
  back.SaveToStream(b, false);
  // Comparing both editable stream forms checks every stored field at once.
  EXPECT_EQ(a.Bytes(), b.Bytes());
  // Saving into a folder that does not exist must fail.
  EXPECT_FALSE(spr.SaveToSpriteFile(FreshFolder() + QStringLiteral("no/such/folder/x.vzspr")));
}

TEST(Sprite, IconIsScaledCentredAndKeyedWhite) {
  CSprite spr;
  // With no image the icon is plain white.
  EXPECT_EQ(spr.GetIcon().pixel(8, 8), 0xFFFFFFFFu);
  spr.AddBitmap(TBitmap32(32, 8, kOpaqueBlue));
  const QImage icon = spr.GetIcon();
  ASSERT_EQ(icon.size(), QSize(16, 16));
  // 32 x 8 becomes 16 x 4, placed at y = 8 - 2.
  EXPECT_EQ(icon.pixel(0, 5), 0xFFFFFFFFu);
  EXPECT_EQ(icon.pixel(0, 6), kOpaqueBlue);
  EXPECT_EQ(icon.pixel(15, 9), kOpaqueBlue);
  EXPECT_EQ(icon.pixel(15, 10), 0xFFFFFFFFu);

  CSprite tall;
  // A 1 x 200 image scaled to 16 high is far less than a pixel wide, yet it must still show in the
  // centre column.
  tall.AddBitmap(TBitmap32(1, 200, kOpaqueBlue));
  const QImage sliver = tall.GetIcon();
  EXPECT_EQ(sliver.pixel(8, 8), kOpaqueBlue) << "a sliver still shows";
  EXPECT_EQ(sliver.pixel(0, 15), 0xFFFFFFFFu);
}

TEST(Sprite, DrawPlacesTheFirstImageByItsOrigin) {
  CSprite spr;
  spr.AddBitmap(TBitmap32(2, 2, kOpaqueRed));
  spr.i_xorig = 1;
  spr.i_yorig = 1;
  QImage target(8, 8, QImage::Format_ARGB32);
  target.fill(0xFF000000u);
  // The arguments after the position add 1 to x and 0 to y, and 1.5 scales both the image and its
  // origin.
  spr.Draw(target, 3.0, 3.0, 1, 0, 1.5);
  // Top-left at (1 + floor(3 - 1.5), floor(3 - 1.5)) = (2, 1), size floor(3 + 0.9999) = 3.
  EXPECT_EQ(target.pixel(1, 1), 0xFF000000u);
  EXPECT_EQ(target.pixel(2, 1), kOpaqueRed);
  EXPECT_EQ(target.pixel(4, 3), kOpaqueRed);
  EXPECT_EQ(target.pixel(5, 3), 0xFF000000u);
  EXPECT_EQ(target.pixel(4, 4), 0xFF000000u);

  // Origins from a file may lie far outside any target.
  spr.i_xorig = std::numeric_limits<std::int32_t>::max();
  spr.i_yorig = -std::numeric_limits<std::int32_t>::max();
  // Such extreme origins must neither overflow nor reach the target: nothing is drawn.
  spr.Draw(target, 3.0, 3.0, -5, -5, 2.0);
  EXPECT_EQ(target.pixel(0, 0), 0xFF000000u);

  QImage wrongFormat(8, 8, QImage::Format_RGB888);
  wrongFormat.fill(Qt::black);
  // A target that is not 32-bit ARGB is left untouched.
  spr.Draw(wrongFormat, 3.0, 3.0, 0, 0, 1.0);
  EXPECT_EQ(wrongFormat.pixel(2, 2), 0xFF000000u);
}

TEST(Sprite, MaskPreviewFollowsSeparateMasks) {
  CSprite spr = TwoFrameSprite(true);
  // With separate masks, frame 1's own mask has (2, 1) set and (0, 0) clear, in the preview
  // colours of the mask test.
  EXPECT_EQ(spr.GetMaskBitmap(1).GetPixel(2, 1), 0x80000000u);
  EXPECT_EQ(spr.GetMaskBitmap(1).GetPixel(0, 0), 0x80FFFFFFu);
  spr.i_sepmasks = false;
  // A combined mask also holds frame 0's pixel at (0, 0), and Masks keeps a single entry.
  EXPECT_EQ(spr.GetMaskBitmap(1).GetPixel(0, 0), 0x80000000u);
  EXPECT_EQ(spr.Masks().size(), 1u);
  spr.i_sepmasks = true;
  spr.AddBitmap(Picture({"...", "..."}));
  // With separate masks, Masks grows by one entry for each added frame.
  EXPECT_EQ(spr.Masks().size(), 3u);
}

}  // namespace
}  // namespace model
