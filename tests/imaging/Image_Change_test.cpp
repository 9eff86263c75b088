/*
 * Checks how each change kind and its settings reach the bitmap effects. Each test builds an
 * expected picture by calling the effect directly on one copy of the fixture, runs ApplyChange or
 * PreviewChange on a second copy, and compares the two pixel vectors. Distinct sets every control
 * to a recognisable value, so each value can be traced into the expected call. A default
 * RChangeSettings pins what each kind does before the user touches anything. The PreviewChange
 * tests cover three things: pixel distances scaled by the preview factor, agreement with
 * ApplyChange at factor 1, and the preview copy's size from ChangePreviewFactor and
 * ChangePreviewCopy.
 */
#include "imaging/Image_Change.h"

#include "imaging/Bitmap32_Effects.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

namespace imaging {
namespace {

using Effect = std::function<void(TBitmap32&)>;

// 8 x 6 pixels of many hues and three alphas; the left column is transparent, so the edge
// effects (outline, glow, smoothing) have an edge to work on.
TBitmap32 Fixture() {
  TBitmap32 bm(8, 6);
  for (std::int32_t y = 0; y < bm.s_h; ++y) {
    for (std::int32_t x = 0; x < bm.s_w; ++x) {
      // The cast to uint8 wraps each channel modulo 256; for example, red at (5, 3) is 53·5 + 17·3
      // = 316, stored as 60.
      const auto channel = [&](int a, int b) { return static_cast<std::uint8_t>(a * x + b * y); };
      // Column 0 gets alpha 0; every other pixel takes its alpha from (x + y) % 3, where 0 gives
      // 255, 1 gives 200 and 2 gives 90. Pixel (5, 3) has 8 % 3 = 2, so its alpha is 90.
      const std::uint8_t alpha = x == 0 ? 0 : (x + y) % 3 == 0 ? 255 : (x + y) % 3 == 1 ? 200 : 90;
      bm.SetPixel(x, y, MakeColor32(channel(53, 17), channel(29, 71), channel(97, 13), alpha));
    }
  }
  return bm;
}

// The colour of one of the fixture's pixels, without its alpha.
TColor32 Probe() {
  // The mask drops the alpha so that callers can attach whichever alpha a setting needs. Each call
  // rebuilds the fixture, so the value never depends on earlier effects.
  return Fixture().GetPixel(5, 3) & 0x00FFFFFFu;
}

// Every control away from its default, and every stored colour with an alpha of its own, so that
// a value passed to the wrong parameter, or a colour passed without being made opaque or given
// its group's opacity, changes the result.
RChangeSettings Distinct() {
  RChangeSettings s;
  s.value = 200;
  s.saturation = 60;
  // The expected Fade call receives 0xFF102030: the stored alpha 0x40 is discarded and the colour
  // is made opaque.
  s.fadeColor = 0x40102030u;
  s.fadeAmount = 100;
  s.opacity = 90;
  s.opacityRelative = false;
  s.mirror = true;
  s.flip = true;
  s.hue = 40;
  s.hueShift = true;
  s.partialNewHue = 170;
  // The old hue comes from the probe pixel made opaque, so the ±20 range around it includes at
  // least that pixel and the partial colouring visibly changes the fixture.
  s.partialOldHue = RGBToHSV(Probe() | 0xFF000000u).h;
  s.partialTolerance = 20;
  s.partialShift = false;
  s.shiftX = -3;
  s.shiftY = 2;
  s.wrapX = true;
  // With eraseAlpha 77 (0x4D), this colour's alpha 0x11 is replaced, so the expected call erases
  // to 0x4D223344.
  s.eraseColor = 0x11223344u;
  s.eraseAlpha = 77;
  // The alpha 0x10 must not survive: the expected RemoveBackground call uses the probe colour with
  // alpha 0xFF.
  s.transparentColor = Probe() | 0x10000000u;
  s.transparentTolerance = 40;
  s.blurAmount = 2;
  s.blurAlpha = false;
  s.angle = 30;
  s.clockwise = false;
  // Because scaleHorizontal is false, only the vertical axis takes the 150 %, so the expected call
  // is Scale(bm, 1.0, 1.5).
  s.scalePercent = 150;
  s.scaleHorizontal = false;
  s.outlineColor = 0x20AABBCCu;
  s.outlineThickness = 2;
  s.outlineRemove = true;
  s.outlineSmooth = true;
  // Each effect alpha replaces its colour's own alpha: glow 200 becomes 0xC8FF8000, shadow 150
  // becomes 0x96, button 180 becomes 0xB4, and gradient 160 becomes 0xA0 on both colours.
  s.glowColor = 0x30FF8000u;
  s.glowThickness = 3;
  s.glowAlpha = 200;
  s.shadowColor = 0x55000080u;
  s.shadowX = 2;
  s.shadowY = -1;
  s.shadowAlpha = 150;
  s.shadowSoft = false;
  // Skews are stored as hundredths: 35 and -20 reach Skew as 0.35 and -0.2.
  s.skewX = 35;
  s.skewY = -20;
  s.buttonColor = 0x66CC4422u;
  s.buttonThickness = 2;
  s.buttonAlpha = 180;
  s.buttonSmooth = true;
  s.sharpenAmount = 3;
  s.sharpenAlpha = true;
  s.gradientColor1 = 0x12FF0000u;
  s.gradientColor2 = 0x340000FFu;
  s.gradientAlpha = 160;
  s.gradientKind = 3;
  s.gradientReplace = false;
  s.gradientChangeAlpha = true;
  return s;
}

// Pairs a kind with a lambda that applies the effect directly, producing the picture ApplyChange
// must match.
struct RKindCase {
  TChangeKind kind;
  Effect expected;
};

TEST(ApplyChange, EachKindCallsItsEffectWithTheSettings) {
  const RChangeSettings s = Distinct();
  const RKindCase cases[] = {
      {TChangeKind::BlackAndWhite, [](TBitmap32& bm) { BlackAndWhite(bm); }},
      {TChangeKind::ValueSaturation,
       [](TBitmap32& bm) {
         ChangeValue(bm, 200);
         ChangeSaturation(bm, 60);
       }},
      {TChangeKind::Invert, [](TBitmap32& bm) { Invert(bm); }},
      {TChangeKind::Fade, [](TBitmap32& bm) { Fade(bm, 0xFF102030u, 100); }},
      {TChangeKind::Opacity, [](TBitmap32& bm) { Transparency(bm, 90, false); }},
      {TChangeKind::MirrorFlip,
       [](TBitmap32& bm) {
         Mirror(bm);
         Flip(bm);
       }},
      {TChangeKind::Colorize, [](TBitmap32& bm) { ShiftHue(bm, 40); }},
      {TChangeKind::ColorizePartial,
       [&](TBitmap32& bm) { SetHuePartial(bm, s.partialOldHue - 20, s.partialOldHue + 20, 170); }},
      {TChangeKind::Shift, [](TBitmap32& bm) { Shift(bm, -3, 2, true, false); }},
      {TChangeKind::EraseToColor, [](TBitmap32& bm) { Erase(bm, 0x4D223344u); }},
      {TChangeKind::MakeTransparent,
       [](TBitmap32& bm) { RemoveBackground(bm, Probe() | 0xFF000000u, 40); }},
      {TChangeKind::Blur, [](TBitmap32& bm) { Blur(bm, 2, true, false); }},
      {TChangeKind::Rotate, [](TBitmap32& bm) { Rotate(bm, 30, false, 3, false); }},
      {TChangeKind::Scale, [](TBitmap32& bm) { Scale(bm, 1.0, 1.5); }},
      {TChangeKind::Outline, [](TBitmap32& bm) { Outline(bm, 0xFFAABBCCu, false, true, true, 2); }},
      {TChangeKind::SmoothEdges, [](TBitmap32& bm) { SmoothEdges(bm); }},
      {TChangeKind::Opaque, [](TBitmap32& bm) { Solid(bm); }},
      {TChangeKind::Glow, [](TBitmap32& bm) { Glow(bm, 0xC8FF8000u, 3, false); }},
      {TChangeKind::Shadow, [](TBitmap32& bm) { Shadow(bm, 0x96000080u, 2, -1, false); }},
      {TChangeKind::Skew, [](TBitmap32& bm) { Skew(bm, 0.35, -0.2); }},
      {TChangeKind::Buttonize, [](TBitmap32& bm) { Buttonize(bm, 0xB4CC4422u, 2, true); }},
      {TChangeKind::Sharpen, [](TBitmap32& bm) { Sharpen(bm, 3, true, true); }},
      {TChangeKind::Gradient,
       [](TBitmap32& bm) { Gradient(bm, 0xA0FF0000u, 0xA00000FFu, 3, false, true); }},
  };
  // A set is used so that a kind listed twice counts once; the size check below then fails
  // whenever a kind has no case.
  std::set<TChangeKind> covered;
  for (const RKindCase& c : cases) {
    SCOPED_TRACE(ChangeTitle(c.kind).toStdString());
    covered.insert(c.kind);
    TBitmap32 expected = Fixture();
    c.expected(expected);
    // Without this guard, an effect that leaves the fixture unchanged would let an ApplyChange
    // that does nothing pass.
    ASSERT_NE(expected.s_data, Fixture().s_data) << "the fixture must show the effect";
    TBitmap32 applied = Fixture();
    ApplyChange(applied, c.kind, s);
    EXPECT_EQ(applied.s_data, expected.s_data);
  }
  // When a kind is added to the enumeration, this check fails until the table above covers it.
  EXPECT_EQ(covered.size(), static_cast<std::size_t>(kChangeKindCount));
}

TEST(ApplyChange, TheDefaultsDoWhatTheDialogFirstOffers) {
  // Every field keeps its default, which is what the dialog shows on first opening.
  const RChangeSettings s;
  const RKindCase cases[] = {
      // Relative 127 is the neutral opacity, no shift and no skew change nothing.
      {TChangeKind::Opacity, [](TBitmap32&) {}},
      {TChangeKind::Shift, [](TBitmap32&) {}},
      {TChangeKind::Skew, [](TBitmap32&) {}},
      {TChangeKind::MirrorFlip, [](TBitmap32& bm) { Mirror(bm); }},
      // A quarter turn clockwise is three quarters counter-clockwise.
      {TChangeKind::Rotate, [](TBitmap32& bm) { Rotate(bm, 270, false, 3, false); }},
      {TChangeKind::Colorize, [](TBitmap32& bm) { SetHue(bm, 0); }},
      {TChangeKind::ColorizePartial, [](TBitmap32& bm) { SetHuePartial(bm, -16, 16, 0); }},
      {TChangeKind::Blur, [](TBitmap32& bm) { Blur(bm, 1, true, true); }},
      {TChangeKind::Sharpen, [](TBitmap32& bm) { Sharpen(bm, 1, true, false); }},
      {TChangeKind::EraseToColor, [](TBitmap32& bm) { Erase(bm, kTransparent32); }},
      {TChangeKind::Outline,
       [](TBitmap32& bm) { Outline(bm, 0xFF000000u, false, false, false, 1); }},
      {TChangeKind::Glow, [](TBitmap32& bm) { Glow(bm, 0x80000000u, 4, false); }},
      {TChangeKind::Shadow, [](TBitmap32& bm) { Shadow(bm, 0x80000000u, 4, 4, true); }},
      {TChangeKind::Buttonize, [](TBitmap32& bm) { Buttonize(bm, 0x80000000u, 8, false); }},
      {TChangeKind::Gradient,
       [](TBitmap32& bm) { Gradient(bm, 0xFF000000u, 0xFFFFFFFFu, 0, true, false); }},
  };
  for (const RKindCase& c : cases) {
    SCOPED_TRACE(ChangeTitle(c.kind).toStdString());
    TBitmap32 expected = Fixture();
    c.expected(expected);
    TBitmap32 applied = Fixture();
    ApplyChange(applied, c.kind, s);
    EXPECT_EQ(applied.s_data, expected.s_data);
  }
  // applyToAll is only checked here; none of the effects above read it.
  EXPECT_TRUE(s.applyToAll) << "the sprite editor's check box starts checked";
}

TEST(ApplyChange, AStoredColourKeepsItsAlphaOutOfTheEffect) {
  // Colours come from the colour dialog and from picked pixels, which may be transparent; only
  // the group's opacity control may give the effect an alpha.
  const TBitmap32 opaque(4, 4, 0xFF808080u);
  RChangeSettings s;
  // A fully transparent red faded at amount 255 onto opaque grey must give opaque red. The stored
  // alpha 0 must neither thin the result nor be copied into it.
  s.fadeColor = 0x00FF0000u;
  s.fadeAmount = 255;
  TBitmap32 faded = opaque;
  ApplyChange(faded, TChangeKind::Fade, s);
  EXPECT_EQ(faded.GetPixel(1, 1), 0xFFFF0000u) << "faded, and still opaque";

  s.eraseColor = 0x00123456u;
  s.eraseAlpha = 200;
  TBitmap32 erased = opaque;
  ApplyChange(erased, TChangeKind::EraseToColor, s);
  // The erase alpha 200 (0xC8) replaces the colour's alpha 0x00.
  EXPECT_EQ(erased.GetPixel(3, 3), 0xC8123456u);

  s.gradientColor1 = 0x00000000u;
  s.gradientColor2 = 0xFFFFFFFFu;
  s.gradientAlpha = 100;
  // The two gradient colours have alphas 0x00 and 0xFF, but with gradientChangeAlpha set, every
  // pixel must carry the group opacity of 100.
  s.gradientChangeAlpha = true;
  TBitmap32 filled = opaque;
  ApplyChange(filled, TChangeKind::Gradient, s);
  for (const TColor32 pixel : filled.s_data) {
    ASSERT_EQ(Alpha32(pixel), 100) << "the opacity is the alpha of both colours";
  }
}

TEST(ApplyChange, PartialColouringDoesNotWrapAroundTheHueCircle) {
  // Old hue 5 with tolerance 16 reaches below 0; hues near 255 are not in the range.
  TBitmap32 bm(2, 1);
  // Hue 0 lies inside 5 ± 16, that is -11 to 21, so it must become 128. Hue 250 would only fall
  // inside if the range wrapped past 0, so it must stay 250.
  bm.SetPixel(0, 0, HSVToRGB(0, 255, 255, 255));
  bm.SetPixel(1, 0, HSVToRGB(250, 255, 255, 255));
  RChangeSettings s;
  s.partialOldHue = 5;
  s.partialNewHue = 128;
  ApplyChange(bm, TChangeKind::ColorizePartial, s);
  EXPECT_EQ(RGBToHSV(bm.GetPixel(0, 0)).h, 128);
  EXPECT_EQ(RGBToHSV(bm.GetPixel(1, 0)).h, 250);
}

// At factor 0.25, each distance is multiplied and then rounded away from zero. Shift -5, 3 becomes
// -1.25, 0.75 and then -2, 1. Outline 3 becomes 1. Glow 6 becomes 1.5 and then 2. Shadow 5, -3
// becomes 2, -1. Button 9 becomes 2.25 and then 3.
TEST(PreviewChange, PixelDistancesShrinkWithThePreviewRoundedAwayFromZero) {
  RChangeSettings s = Distinct();
  s.shiftX = -5;
  s.shiftY = 3;
  s.wrapX = true;
  s.outlineThickness = 3;
  s.glowThickness = 6;
  s.shadowX = 5;
  s.shadowY = -3;
  s.buttonThickness = 9;
  struct {
    TChangeKind kind;
    double factor;
    Effect expected;
  } const cases[] = {
      {TChangeKind::Shift, 0.25, [](TBitmap32& bm) { Shift(bm, -2, 1, true, false); }},
      {TChangeKind::Outline, 0.25,
       [](TBitmap32& bm) { Outline(bm, 0xFFAABBCCu, false, true, true, 1); }},
      {TChangeKind::Glow, 0.25, [](TBitmap32& bm) { Glow(bm, 0xC8FF8000u, 2, false); }},
      {TChangeKind::Shadow, 0.25, [](TBitmap32& bm) { Shadow(bm, 0x96000080u, 2, -1, false); }},
      {TChangeKind::Buttonize, 0.25, [](TBitmap32& bm) { Buttonize(bm, 0xB4CC4422u, 3, true); }},
      // Angles, skews and kernels do not scale.
      {TChangeKind::Rotate, 0.25, [](TBitmap32& bm) { Rotate(bm, 30, false, 3, false); }},
      {TChangeKind::Skew, 0.25, [](TBitmap32& bm) { Skew(bm, 0.35, -0.2); }},
      {TChangeKind::Blur, 0.25, [](TBitmap32& bm) { Blur(bm, 2, true, false); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ChangeTitle(c.kind).toStdString() + " at " + std::to_string(c.factor));
    TBitmap32 expected = Fixture();
    c.expected(expected);
    TBitmap32 preview = Fixture();
    PreviewChange(preview, c.kind, s, c.factor);
    EXPECT_EQ(preview.s_data, expected.s_data);
  }

  // 39 pixels of a picture 312 wide are exactly 25 on its preview, though the product of the two
  // doubles comes out a hair above 25: it must not round up to 26.
  s.shiftX = 39;
  TBitmap32 expected = Fixture();
  Shift(expected, 25, 2, true, false);
  TBitmap32 preview = Fixture();
  // shiftY is still 3 from above; 3 · 200 / 312 ≈ 1.92 rounds away from zero to 2, which is why
  // the expected call shifts by 25, 2.
  PreviewChange(preview, TChangeKind::Shift, s, 200.0 / 312.0);
  EXPECT_EQ(preview.s_data, expected.s_data);
}

TEST(PreviewChange, AtFullSizeEveryKindButScalingShowsWhatApplyingGives) {
  const RChangeSettings s = Distinct();
  for (std::int32_t k = 0; k < kChangeKindCount; ++k) {
    const auto kind = static_cast<TChangeKind>(k);
    // Scale is skipped because, when scaling up, the preview cuts out the centre instead of
    // scaling, as the next test shows.
    if (kind == TChangeKind::Scale) {
      continue;
    }
    SCOPED_TRACE(ChangeTitle(kind).toStdString());
    TBitmap32 applied = Fixture();
    ApplyChange(applied, kind, s);
    TBitmap32 preview = Fixture();
    PreviewChange(preview, kind, s, 1.0);
    EXPECT_EQ(preview.s_data, applied.s_data);
  }
}

TEST(PreviewChange, ScalingUpCutsTheCentreOutScalingDownScales) {
  const struct {
    std::int32_t percent;
    bool horizontal;
    bool vertical;
    Effect expected;
  } cases[] = {
      {200, true, true,
       [](TBitmap32& bm) {
         // At 200 % on the 8 x 6 fixture, the preview shows the middle 4 x 3 (8 / 2 by 6 / 2)
         // stretched back to 8 x 6.
         bm.Resize(4, 3, 5, kTransparent32);
         bm.Stretch(8, 6, 3);
       }},
      // The unchecked axis stays at 100 %, which counts as scaling up.
      {300, false, true,
       [](TBitmap32& bm) {
         // Only the vertical axis scales here: the width stays 8 and the height becomes 6 / 3 = 2
         // before stretching back.
         bm.Resize(8, 2, 5, kTransparent32);
         bm.Stretch(8, 6, 3);
       }},
      {50, true, false, [](TBitmap32& bm) { Scale(bm, 0.5, 1.0); }},
      {50, true, true, [](TBitmap32& bm) { Scale(bm, 0.5, 0.5); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.percent);
    RChangeSettings s;
    s.scalePercent = c.percent;
    s.scaleHorizontal = c.horizontal;
    s.scaleVertical = c.vertical;
    TBitmap32 expected = Fixture();
    c.expected(expected);
    TBitmap32 preview = Fixture();
    // The preview factor 0.5 does not appear in the scale arithmetic; only the percent and the
    // axes chosen decide the expected picture.
    PreviewChange(preview, TChangeKind::Scale, s, 0.5);
    EXPECT_EQ(preview.s_data, expected.s_data);
  }
}

TEST(PreviewChange, TheCopyFitsThePreviewSquareAndIsNeverEnlarged) {
  const struct {
    std::int32_t w;
    std::int32_t h;
    std::int32_t copyW;
    std::int32_t copyH;
  } cases[] = {
      {400, 100, 200, 50},
      {100, 300, 67, 200},
      {64, 32, 64, 32},
      {1000, 1, 200, 1},  // never thinner than a pixel
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    const TBitmap32 picture(c.w, c.h, 0xFF336699u);
    const TBitmap32 copy = ChangePreviewCopy(picture, ChangePreviewFactor(c.w, c.h));
    EXPECT_EQ(copy.s_w, c.copyW);
    EXPECT_EQ(copy.s_h, c.copyH);
  }
  // A zero-sized picture gets factor 1.0, and copying an empty bitmap yields an empty bitmap.
  EXPECT_EQ(ChangePreviewFactor(0, 0), 1.0) << "an empty picture";
  EXPECT_TRUE(ChangePreviewCopy(TBitmap32(), 1.0).Empty());
}

}  // namespace
}  // namespace imaging
