/*
 * Tests TEditSprite, the list of images under edit: moves, inserts and deletes by index, empty
 * images, per-image effects, sharing between copies, failure and progress during Apply, size caps,
 * crop, PNG export, writing back into a CSprite and reading an unreadable file. Most tests build
 * sprites of 1 x 1 letter images with Letters and read them back with Names, so the order of
 * images becomes a short string such as "ABCD". The effect tests use Gradient pictures instead, so
 * that a wrong pixel anywhere shows. Each case starts from a fresh sprite, so no case depends on
 * another.
 */
#include "model/Sprite_Edit.h"

#include "imaging/Bitmap32_Effects.h"
#include "imaging/Bitmap32_Files.h"
#include "model/Sprite_Class.h"
#include "support/TestFiles.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace model {
namespace {

using imaging::MakeColor32;
using imaging::TBitmap32;
using imaging::TColor32;
using imaging::TRect32;

// A 1 x 1 image standing for a letter: its red channel holds the letter.
TBitmap32 Letter(char c) {
  // Alpha 255 keeps Names from reading the image as '.'.
  return TBitmap32(1, 1, MakeColor32(static_cast<std::uint8_t>(c), 0, 0, 255));
}

// The images follow the order of the string: "ABCD" gives four images whose red channels are 'A',
// 'B', 'C' and 'D'.
TEditSprite Letters(const std::string& letters) {
  TEditSprite sprite;
  for (const char c : letters) {
    sprite.Add(Letter(c));
  }
  return sprite;
}

// The letters of the images in order; '.' for an image whose first pixel is transparent.
std::string Names(const TEditSprite& sprite) {
  std::string names;
  for (std::int32_t i = 0; i < sprite.Count(); ++i) {
    // Only pixel 0,0 is read, which for a 1 x 1 letter image is the whole image.
    const TColor32 c = sprite.Image(i).GetPixel(0, 0);
    names += imaging::Alpha32(c) == 0 ? '.' : static_cast<char>(imaging::Red32(c));
  }
  return names;
}

// A picture whose every pixel differs, so that any geometric change shows.
TBitmap32 Gradient(std::int32_t w, std::int32_t h, std::uint8_t seed) {
  // Column 0 has alpha 0 and the other columns have alpha 100 + 30·y, so effects that treat
  // transparent pixels apart see both kinds. The seed shifts only red, which keeps the three
  // images of one sprite different. All channels wrap at 8 bits.
  TBitmap32 bm(w, h);
  for (std::int32_t y = 0; y < h; ++y) {
    for (std::int32_t x = 0; x < w; ++x) {
      bm.SetPixel(x, y,
                  MakeColor32(static_cast<std::uint8_t>(seed + 40 * x),
                              static_cast<std::uint8_t>(60 * y), static_cast<std::uint8_t>(x * y),
                              static_cast<std::uint8_t>(x == 0 ? 0 : 100 + 30 * y)));
    }
  }
  return bm;
}

// Each case runs one call on a fresh "ABCD" and states the order after it. An index outside the
// images either does nothing (Move, Delete, Replace) or appends (Insert, InsertEmpty), and the
// cases pin which. InsertFrom takes image 1 of "XY", which is 'Y'.
TEST(EditSprite, ListOperationsMoveOnlyWhatTheirIndicesName) {
  const struct {
    const char* what;
    std::function<void(TEditSprite&)> op;
    const char* after;
  } cases[] = {
      {"Move forward", [](TEditSprite& s) { s.Move(0, 2); }, "BCAD"},
      {"Move backward", [](TEditSprite& s) { s.Move(3, 1); }, "ADBC"},
      {"Move onto itself", [](TEditSprite& s) { s.Move(1, 1); }, "ABCD"},
      {"Move from outside", [](TEditSprite& s) { s.Move(-1, 2); }, "ABCD"},
      {"Move past the end", [](TEditSprite& s) { s.Move(1, 4); }, "ABCD"},
      {"Delete", [](TEditSprite& s) { s.Delete(1); }, "ACD"},
      {"Delete past the end", [](TEditSprite& s) { s.Delete(4); }, "ABCD"},
      {"Insert", [](TEditSprite& s) { s.Insert(1, Letter('X')); }, "AXBCD"},
      {"Insert at the end", [](TEditSprite& s) { s.Insert(4, Letter('X')); }, "ABCDX"},
      {"Insert before the start", [](TEditSprite& s) { s.Insert(-1, Letter('X')); }, "ABCDX"},
      {"Replace", [](TEditSprite& s) { s.Replace(2, Letter('X')); }, "ABXD"},
      {"Replace past the end", [](TEditSprite& s) { s.Replace(9, Letter('X')); }, "ABCD"},
      {"AddEmpty", [](TEditSprite& s) { s.AddEmpty(); }, "ABCD."},
      {"InsertEmpty", [](TEditSprite& s) { s.InsertEmpty(1); }, "A.BCD"},
      {"InsertEmpty past the end", [](TEditSprite& s) { s.InsertEmpty(9); }, "ABCD."},
      {"InsertFrom shares", [](TEditSprite& s) { s.InsertFrom(0, Letters("XY"), 1); }, "YABCD"},
  };
  for (const auto& c : cases) {
    // A fresh sprite each time, so that a case that wrongly changed the sprite cannot hide or
    // cause a failure in the next one.
    TEditSprite sprite = Letters("ABCD");
    c.op(sprite);
    EXPECT_EQ(Names(sprite), c.after) << c.what;
  }
}

TEST(EditSprite, EmptyImagesTakeTheSizeOfTheFirstOr32) {
  TEditSprite sprite;
  // With no image to copy a size from, the empty image is 32 x 32.
  sprite.AddEmpty();
  EXPECT_EQ(sprite.Image(0).s_w, 32);
  EXPECT_EQ(sprite.Image(0).s_h, 32);
  // This sprite already holds a 5 x 3 image, so the empty image inserted before it takes that
  // size.
  TEditSprite sized(5, 3);
  sized.InsertEmpty(0);
  EXPECT_EQ(sized.Image(0).s_w, 5);
  EXPECT_EQ(sized.Image(0).s_h, 3);
  // Pixel 4,2 is the bottom-right corner, so the whole new image is transparent.
  EXPECT_EQ(sized.Image(0).GetPixel(4, 2), imaging::kTransparent32);
}

// Each operation is run on the middle one of three images and compared with the effect itself:
// a wrong effect, a swapped or dropped parameter, or a change of the other images shows.
TEST(EditSprite, EachEffectChangesTheImageItNamesWithItsOwnParameters) {
  // Colour arguments for the effects that take one; the ASSERT_NE in the loop checks that with
  // them each effect really changes the picture.
  constexpr TColor32 kCol = 0xC0336699u;
  constexpr TColor32 kCol2 = 0xFFEEDD11u;
  // op calls the TEditSprite method on an index, and expected calls the imaging function directly
  // on a bitmap with the arguments that method must pass. For Rotate the sprite method takes only
  // the angle, so the case also fixes the other arguments it supplies.
  const struct {
    const char* what;
    std::function<void(TEditSprite&, std::int32_t)> op;
    std::function<void(TBitmap32&)> expected;
  } cases[] = {
      {"Shift", [](TEditSprite& s, std::int32_t i) { s.Shift(1, -2, true, false, i); },
       [](TBitmap32& b) { imaging::Shift(b, 1, -2, true, false); }},
      {"Mirror", [](TEditSprite& s, std::int32_t i) { s.Mirror(i); },
       [](TBitmap32& b) { imaging::Mirror(b); }},
      {"Flip", [](TEditSprite& s, std::int32_t i) { s.Flip(i); },
       [](TBitmap32& b) { imaging::Flip(b); }},
      {"Erase", [](TEditSprite& s, std::int32_t i) { s.Erase(kCol, i); },
       [](TBitmap32& b) { imaging::Erase(b, kCol); }},
      {"BW", [](TEditSprite& s, std::int32_t i) { s.BW(i); },
       [](TBitmap32& b) { imaging::BlackAndWhite(b); }},
      {"Invert", [](TEditSprite& s, std::int32_t i) { s.Invert(i); },
       [](TBitmap32& b) { imaging::Invert(b); }},
      {"Fade", [](TEditSprite& s, std::int32_t i) { s.Fade(kCol, 77, i); },
       [](TBitmap32& b) { imaging::Fade(b, kCol, 77); }},
      {"Transparency", [](TEditSprite& s, std::int32_t i) { s.Transparency(200, true, i); },
       [](TBitmap32& b) { imaging::Transparency(b, 200, true); }},
      {"SetHue", [](TEditSprite& s, std::int32_t i) { s.SetHue(90, i); },
       [](TBitmap32& b) { imaging::SetHue(b, 90); }},
      {"ShiftHue", [](TEditSprite& s, std::int32_t i) { s.ShiftHue(90, i); },
       [](TBitmap32& b) { imaging::ShiftHue(b, 90); }},
      {"SetHuePartial", [](TEditSprite& s, std::int32_t i) { s.SetHuePartial(0, 40, 200, i); },
       [](TBitmap32& b) { imaging::SetHuePartial(b, 0, 40, 200); }},
      {"ShiftHuePartial", [](TEditSprite& s, std::int32_t i) { s.ShiftHuePartial(0, 40, 200, i); },
       [](TBitmap32& b) { imaging::ShiftHuePartial(b, 0, 40, 200); }},
      {"ChangeValue", [](TEditSprite& s, std::int32_t i) { s.ChangeValue(30, i); },
       [](TBitmap32& b) { imaging::ChangeValue(b, 30); }},
      {"ChangeSaturation", [](TEditSprite& s, std::int32_t i) { s.ChangeSaturation(30, i); },
       [](TBitmap32& b) { imaging::ChangeSaturation(b, 30); }},
      {"RemoveBackground",
       [](TEditSprite& s, std::int32_t i) { s.RemoveBackground(0xFF280000u, 20, i); },
       [](TBitmap32& b) { imaging::RemoveBackground(b, 0xFF280000u, 20); }},
      {"Blur", [](TEditSprite& s, std::int32_t i) { s.Blur(2, true, false, i); },
       [](TBitmap32& b) { imaging::Blur(b, 2, true, false); }},
      {"Sharpen", [](TEditSprite& s, std::int32_t i) { s.Sharpen(3, false, true, i); },
       [](TBitmap32& b) { imaging::Sharpen(b, 3, false, true); }},
      {"Rotate", [](TEditSprite& s, std::int32_t i) { s.Rotate(30, i); },
       [](TBitmap32& b) { imaging::Rotate(b, 30, false, 3, false); }},
      {"Scale", [](TEditSprite& s, std::int32_t i) { s.Scale(0.5, 1.5, i); },
       [](TBitmap32& b) { imaging::Scale(b, 0.5, 1.5); }},
      {"Skew", [](TEditSprite& s, std::int32_t i) { s.Skew(0.3, -0.2, i); },
       [](TBitmap32& b) { imaging::Skew(b, 0.3, -0.2); }},
      {"Outline", [](TEditSprite& s, std::int32_t i) { s.Outline(kCol, true, false, true, 2, i); },
       [](TBitmap32& b) { imaging::Outline(b, kCol, true, false, true, 2); }},
      {"Glow", [](TEditSprite& s, std::int32_t i) { s.Glow(kCol, 3, false, i); },
       [](TBitmap32& b) { imaging::Glow(b, kCol, 3, false); }},
      {"Buttonize", [](TEditSprite& s, std::int32_t i) { s.Buttonize(kCol, 2, true, i); },
       [](TBitmap32& b) { imaging::Buttonize(b, kCol, 2, true); }},
      {"Shadow", [](TEditSprite& s, std::int32_t i) { s.Shadow(kCol, 2, -1, false, i); },
       [](TBitmap32& b) { imaging::Shadow(b, kCol, 2, -1, false); }},
      {"Gradient",
       [](TEditSprite& s, std::int32_t i) { s.Gradient(kCol, kCol2, 3, false, true, i); },
       [](TBitmap32& b) { imaging::Gradient(b, kCol, kCol2, 3, false, true); }},
      {"SmoothEdges", [](TEditSprite& s, std::int32_t i) { s.SmoothEdges(i); },
       [](TBitmap32& b) { imaging::SmoothEdges(b); }},
      {"Solid", [](TEditSprite& s, std::int32_t i) { s.Solid(i); },
       [](TBitmap32& b) { imaging::Solid(b); }},
  };
  // Three images with seeds 0, 7 and 14; only image 1 (seed 7) is given to the operation.
  for (const auto& c : cases) {
    TEditSprite sprite;
    for (std::uint8_t k = 0; k < 3; ++k) {
      sprite.Add(Gradient(5, 4, static_cast<std::uint8_t>(k * 7)));
    }
    c.op(sprite, 1);
    TBitmap32 expected = Gradient(5, 4, 7);
    c.expected(expected);
    // Without this check an effect that leaves the fixture as it was would pass the comparison
    // below while testing nothing.
    ASSERT_NE(expected.s_data, Gradient(5, 4, 7).s_data) << c.what << ": the fixture shows nothing";
    EXPECT_EQ(sprite.Image(1).s_data, expected.s_data) << c.what;
    // Images 0 and 2 are compared with freshly made pictures, so any change to a neighbour shows.
    EXPECT_EQ(sprite.Image(0).s_data, Gradient(5, 4, 0).s_data) << c.what;
    EXPECT_EQ(sprite.Image(2).s_data, Gradient(5, 4, 14).s_data) << c.what;
  }
}

TEST(EditSprite, AnIndexOutsideTheImagesMeansEveryImage) {
  // -1 and -7 are negative and 3 equals Count(), so none of them names an image and each one means
  // all three.
  for (const std::int32_t ind : {-1, 3, -7}) {
    TEditSprite sprite = Letters("ABC");
    sprite.Invert(ind);
    EXPECT_EQ(Names(sprite),
              std::string({static_cast<char>(255 - 'A'), static_cast<char>(255 - 'B'),
                           static_cast<char>(255 - 'C')}))
        << ind;
  }
  // Index 2 is the last valid index, so only 'C' changes and the first two letters stay.
  TEditSprite sprite = Letters("ABC");
  sprite.Invert(2);
  EXPECT_EQ(Names(sprite).substr(0, 2), "AB");
}

// The copy starts with the same three images as the original; changing one image of the copy must
// give the copy its own image for that index only.
TEST(EditSprite, CopiesShareImagesUntilOneSideChangesThem) {
  const TEditSprite original = Letters("ABC");
  TEditSprite copy = original;
  EXPECT_TRUE(copy.SharesImage(1, original, 1));
  // Shared images are counted once: three 1 x 1 images of 4 bytes give 12, although two sprites
  // hold them.
  EXPECT_EQ(TEditSprite::DistinctBytes({original, copy}), 3 * 4);
  copy.Invert(1);
  EXPECT_EQ(Names(original), "ABC");
  EXPECT_FALSE(copy.SharesImage(1, original, 1));
  EXPECT_TRUE(copy.SharesImage(0, original, 0));
  EXPECT_TRUE(copy.SharesImage(2, original, 2));
  // After the change the copy's image 1 is its own, so four distinct images give 16 bytes.
  EXPECT_EQ(TEditSprite::DistinctBytes({original, copy}), 4 * 4);
}

// The function inverts each image it gets and throws on its second call, after the image it got is
// already inverted.
TEST(EditSprite, AFailureOnOneImageLeavesEveryImageAsItWas) {
  TEditSprite sprite = Letters("ABC");
  std::int32_t calls = 0;
  EXPECT_THROW(sprite.Apply(-1,
                            [&](TBitmap32& bm) {
                              imaging::Invert(bm);
                              if (++calls == 2) {
                                throw std::bad_alloc();
                              }
                            }),
               std::bad_alloc);
  // Not even the image inverted by the first call is kept: Apply leaves every image as it was when
  // the function throws.
  EXPECT_EQ(Names(sprite), "ABC");
}

// Apply with -1 works on every image and reports after each one, giving done from 1 to Count()
// with total equal to Count().
TEST(EditSprite, ProgressFollowsEveryImageOfTheWork) {
  TEditSprite sprite = Letters("ABCD");
  std::vector<std::pair<std::int32_t, std::int32_t>> steps;
  sprite.Apply(
      -1, [](TBitmap32&) {},
      [&](std::int32_t done, std::int32_t total) { steps.emplace_back(done, total); });
  EXPECT_EQ(steps,
            (std::vector<std::pair<std::int32_t, std::int32_t>>{{1, 4}, {2, 4}, {3, 4}, {4, 4}}));
}

// The cases agree with a picture cap of 16384 x 8192 and a sprite budget of two such pictures: 2 x
// 2^27 = 2^28 pixels passes, as does 2^28 frames of 1 x 1, while three pictures or 2^40 frames
// fail.
TEST(EditSprite, SizesPastTheCapsAreRefusedBeforeAnythingIsMade) {
  const struct {
    std::int64_t frames, w, h;
    bool allowed;
  } cases[] = {
      {1, 16384, 8192, true},   // one picture at the picture cap
      {2, 16384, 8192, true},   // the whole sprite budget
      {3, 16384, 8192, false},  // past the sprite budget
      {1, 16384, 8193, false},  // one picture past its cap
      {0, 16384, 8193, false},  // no frames, yet a size that is not a picture
      {1, -1, 1, false},
      {std::int64_t{1} << 40, 1, 1, false},
      {std::int64_t{1} << 28, 1, 1, true},
      {std::int64_t{1} << 62, 16384, 8192, false},  // the product would overflow
  };
  // The whole size is judged from the three numbers alone, so nothing of that size is ever built;
  // the 2^62 case shows that a product beyond 64 bits is refused rather than wrapped.
  for (const auto& c : cases) {
    EXPECT_EQ(SpriteSizeAllowed(c.frames, c.w, c.h), c.allowed)
        << c.frames << " x " << c.w << " x " << c.h;
  }
  // Three frames of 16384 x 8192 exceed the sprite budget, like the third case above, so both
  // calls must throw.
  TEditSprite sprite = Letters("ABC");
  EXPECT_THROW(sprite.Resize(16384, 8192, 5), std::length_error);
  EXPECT_THROW(sprite.Stretch(16384, 8192, 1), std::length_error);
  // The throw happens before any image is changed: the letters and the 1 x 1 size are still there.
  EXPECT_EQ(Names(sprite), "ABC");
  EXPECT_EQ(sprite.Image(0).s_w, 1);
}

// A crop box is the union of the visible pixels of all images, and every image is cut to it.
TEST(EditSprite, CropCutsEveryImageToTheUnionOfTheirBoxes) {
  TEditSprite sprite;
  TBitmap32 a(10, 10);
  a.SetPixel(2, 6, 0xFF0000FFu);
  TBitmap32 b(10, 10);
  // Alpha 0x10 is faint but not zero, so this pixel still counts towards the box.
  b.SetPixel(7, 3, 0x10FF0000u);
  sprite.Add(a);
  sprite.Add(b);
  // The returned box is the union before the border: left 2 from image a, top 3 from image b,
  // right 7 from image b, bottom 6 from image a.
  const std::optional<TRect32> box = sprite.Crop(1);
  ASSERT_TRUE(box);
  EXPECT_EQ(*box, (TRect32{2, 3, 7, 6}));
  // Width is 7 - 2 + 1 = 6 plus one pixel of border on each side, 8; height is 6 - 3 + 1 + 2 = 6.
  EXPECT_EQ(sprite.Image(0).s_w, 8);
  EXPECT_EQ(sprite.Image(1).s_h, 6);
  // Pixel 2,6 of a moves by the box's left-top corner minus the border: 2 - 2 + 1 = 1 and 6 - 3 +
  // 1 = 4.
  EXPECT_EQ(sprite.Image(0).GetPixel(1, 4), 0xFF0000FFu);
  EXPECT_EQ(sprite.Image(1).GetPixel(6, 1), 0x10FF0000u);
  EXPECT_EQ(sprite.Image(0).GetPixel(0, 0), imaging::kTransparent32);
}

TEST(EditSprite, CropOfNothingVisibleChangesNothing) {
  // A transparent 1 x 1 picture reports the box 0,0,0,0 as if its pixel were visible.
  for (const std::int32_t side : {1, 6}) {
    TEditSprite sprite;
    sprite.Add(TBitmap32(side, side));
    // A nullopt result means nothing visible was found, and the image keeps its size for both the
    // 1 x 1 and the 6 x 6 picture.
    EXPECT_FALSE(sprite.Crop(2)) << side;
    EXPECT_EQ(sprite.Image(0).s_w, side);
  }
}

TEST(EditSprite, SaveAsPngWritesTheImagesSideBySide) {
  const QString folder = testing_support::FreshFolder();
  TEditSprite empty;
  // A sprite without images writes no file at all and reports failure.
  EXPECT_FALSE(empty.SaveAsPNG(folder + "none.png"));
  EXPECT_FALSE(QFileInfo::exists(folder + "none.png"));

  TEditSprite sprite;
  // The two 2 x 2 images are laid side by side into one 4 x 2 picture.
  TBitmap32 first(2, 2, 0xFF112233u);
  TBitmap32 second(2, 2, 0x00000000u);  // must stay transparent, not blended onto the first
  second.SetPixel(1, 1, 0x80FF0000u);
  sprite.Add(first);
  sprite.Add(second);
  ASSERT_TRUE(sprite.SaveAsPNG(folder + "two.png"));
  TBitmap32 back;
  ASSERT_TRUE(imaging::LoadFromImageFile(back, folder + "two.png"));
  ASSERT_EQ(back.s_w, 4);
  ASSERT_EQ(back.s_h, 2);
  EXPECT_EQ(back.GetPixel(1, 0), 0xFF112233u);
  // Pixel 2,0 of the file is pixel 0,0 of the second image; it must stay fully transparent.
  EXPECT_EQ(back.GetPixel(2, 0), 0x00000000u);
  // The half-transparent pixel of the second image must come back with the same alpha and colour.
  EXPECT_EQ(back.GetPixel(3, 1), 0x80FF0000u);
  // A folder that does not exist makes the save fail.
  EXPECT_FALSE(sprite.SaveAsPNG(folder + "missing/two.png"));
}

// WriteTo copies images and origin into a CSprite, measures the bounding box again from the new
// images in the automatic mode, leaves a manual box alone and keeps settings such as the mask
// kind.
TEST(EditSprite, WritingBackMeasuresTheBoxAnewAndKeepsTheOtherSettings) {
  CSprite sprite;
  sprite.i_bitmap.push_back(TBitmap32(8, 8, 0xFF000000u));
  sprite.i_colkind = kMaskDiamond;
  // The box is first measured from the all-black 8 x 8 image, so a stale box would cover the whole
  // old picture.
  sprite.UpdateBoundingBox();
  TEditSprite edit(sprite);
  // The images are made 4 x 4 and cleared before the single image is replaced by one with just one
  // visible pixel at 1,2.
  edit.Resize(4, 4, 7);
  edit.Erase(imaging::kTransparent32, -1);
  TBitmap32 dot(4, 4);
  dot.SetPixel(1, 2, 0xFF00FF00u);
  edit.Replace(0, dot);
  edit.i_xorigin = 3;
  edit.i_yorigin = -2;
  edit.WriteTo(sprite);
  EXPECT_EQ(sprite.Count(), 1);
  EXPECT_EQ(sprite.i_bitmap[0].GetPixel(1, 2), 0xFF00FF00u);
  EXPECT_EQ(sprite.i_xorig, 3);
  EXPECT_EQ(sprite.i_yorig, -2);
  EXPECT_EQ(sprite.i_colkind, kMaskDiamond);
  // The new box holds just the one pixel at 1,2.
  EXPECT_EQ(sprite.i_bbox, (TRect32{1, 2, 1, 2})) << "the box of the old 8 x 8 images stayed";

  // With the box mode manual, WriteTo leaves the box it finds in the sprite as it is.
  sprite.i_bboxmode = kBoxManual;
  sprite.i_bbox = {0, 0, 5, 5};
  edit.WriteTo(sprite);
  EXPECT_EQ(sprite.i_bbox, (TRect32{0, 0, 5, 5}));
}

// Random bytes stand in for a file that cannot be read as a sprite.
TEST(EditSprite, AFileThatCannotBeReadGivesNoImages) {
  const QString folder = testing_support::FreshFolder();
  testing_support::WriteWholeFile(folder + "bad.vzspr", testing_support::NoiseBytes(64));
  const TEditSprite sprite = TEditSprite::FromFile(folder + "bad.vzspr");
  // A file that cannot be read gives an empty sprite with its origin at 0 rather than an error.
  EXPECT_TRUE(sprite.Empty());
  EXPECT_EQ(sprite.i_xorigin, 0);
}

}  // namespace
}  // namespace model
