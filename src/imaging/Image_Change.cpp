/*
 * Runs the effect dialog's chosen effect on a bitmap by passing the fields of one RChangeSettings
 * to the matching bitmap effect function. ApplyChange does this at full size. For the dialog,
 * ChangePreviewFactor gives the factor that fits the picture into the preview square,
 * ChangePreviewCopy shrinks a copy by it, and PreviewChange must then get the same factor so that
 * pixel distances shrink with the copy. The settings live in a single static object shared for the
 * whole run.
 */
#include "imaging/Image_Change.h"

#include "imaging/Bitmap32_Effects.h"

#include "platform/Support_Round.h"

#include <algorithm>
#include <cmath>

namespace imaging {

namespace {

// Keeps the colour's RGB and replaces its alpha byte with the clamped value; for example, alpha
// 300 becomes 255 and −5 becomes 0.
TColor32 WithAlpha(TColor32 col, std::int32_t alpha) {
  return (col & 0x00FFFFFFu) |
         (TColor32{static_cast<std::uint8_t>(std::clamp(alpha, 0, 255))} << 24);
}

// Forces alpha to 255 for the colours of effects that have no opacity control of their own.
TColor32 Opaque(TColor32 col) {
  return col | 0xFF000000u;
}

// A pixel distance on the preview copy. The magnitude is rounded up, so a distance of one pixel
// stays visible on a reduced preview and a shift to the left looks like the same shift to the
// right mirrored. The small allowance keeps a product that is whole on paper (3 × 200/300) from
// rounding up past it.
std::int32_t PreviewDistance(std::int32_t distance, double factor) {
  // Example: distance −3 at factor 0.5 gives ceil(1.5 − 1e-9) = 2, so −2. At factor 1 any distance
  // d comes back as d, since ceil(d − 1e-9) is d.
  const auto scaled =
      static_cast<std::int32_t>(std::ceil(std::abs(static_cast<double>(distance)) * factor - 1e-9));
  return distance < 0 ? -scaled : scaled;
}

// An axis the user did not tick keeps factor 1.0, so only the chosen axes change; for example, 250
// percent gives 2.5.
double ScaleFactor(const RChangeSettings& s, bool axis) {
  return axis ? s.scalePercent / 100.0 : 1.0;
}

// Scaling up would stretch the preview to as much as four times its size only to crop it again;
// cutting the centre out first and stretching that shows the same at the preview's size.
void PreviewScale(TBitmap32& bm, const RChangeSettings& s) {
  const double xscale = ScaleFactor(s, s.scaleHorizontal);
  const double yscale = ScaleFactor(s, s.scaleVertical);
  // Empty bitmaps and any reduction on either axis use plain Scale. Only a factor of at least 1 on
  // both axes, where an unticked axis counts as 1, takes the crop-and-stretch path.
  if (bm.Empty() || xscale < 1 || yscale < 1) {
    Scale(bm, xscale, yscale);
    return;
  }
  const std::int32_t w = bm.s_w;
  const std::int32_t h = bm.s_h;
  // Example: a 200 x 200 preview at 200 percent is cut to 100 x 100 and then stretched back to 200
  // x 200. A side that would round to 0 is kept at 1.
  bm.Resize(std::max(platform::Round(w / xscale), 1), std::max(platform::Round(h / yscale), 1), 5,
            kTransparent32);
  bm.Stretch(w, h, 3);
}

// Only pixel-distance parameters go through `distance`, and so only they are scaled by `factor`;
// every other setting is passed as stored.
void Change(TBitmap32& bm, TChangeKind kind, const RChangeSettings& s, double factor) {
  const auto distance = [factor](std::int32_t d) { return PreviewDistance(d, factor); };
  switch (kind) {
    case TChangeKind::BlackAndWhite:
      BlackAndWhite(bm);
      break;
    case TChangeKind::ValueSaturation:
      ChangeValue(bm, s.value);
      ChangeSaturation(bm, s.saturation);
      break;
    case TChangeKind::Invert:
      Invert(bm);
      break;
    case TChangeKind::Fade:
      Fade(bm, Opaque(s.fadeColor), s.fadeAmount);
      break;
    case TChangeKind::Opacity:
      Transparency(bm, s.opacity, s.opacityRelative);
      break;
    case TChangeKind::MirrorFlip:
      if (s.mirror) {
        Mirror(bm);
      }
      if (s.flip) {
        Flip(bm);
      }
      break;
    case TChangeKind::Colorize:
      if (s.hueShift) {
        ShiftHue(bm, s.hue);
      } else {
        SetHue(bm, s.hue);
      }
      break;
    case TChangeKind::ColorizePartial: {
      // No wrap-around: a range reaching below 0 leaves the hues near 255 alone.
      const std::int32_t from = s.partialOldHue - s.partialTolerance;
      const std::int32_t till = s.partialOldHue + s.partialTolerance;
      if (s.partialShift) {
        ShiftHuePartial(bm, from, till, s.partialNewHue);
      } else {
        SetHuePartial(bm, from, till, s.partialNewHue);
      }
      break;
    }
    case TChangeKind::Shift:
      Shift(bm, distance(s.shiftX), distance(s.shiftY), s.wrapX, s.wrapY);
      break;
    case TChangeKind::EraseToColor:
      Erase(bm, WithAlpha(s.eraseColor, s.eraseAlpha));
      break;
    case TChangeKind::MakeTransparent:
      RemoveBackground(bm, Opaque(s.transparentColor), s.transparentTolerance);
      break;
    case TChangeKind::Blur:
      Blur(bm, s.blurAmount, s.blurColors, s.blurAlpha);
      break;
    case TChangeKind::Rotate:
      Rotate(bm, s.angle, s.clockwise, 3, false);
      break;
    case TChangeKind::Scale:
      // Only ApplyChange reaches this with a real scale; PreviewChange sends Scale to PreviewScale
      // instead.
      Scale(bm, ScaleFactor(s, s.scaleHorizontal), ScaleFactor(s, s.scaleVertical));
      break;
    case TChangeKind::Outline:
      Outline(bm, Opaque(s.outlineColor), s.outlineInside, s.outlineRemove, s.outlineSmooth,
              distance(s.outlineThickness));
      break;
    case TChangeKind::SmoothEdges:
      SmoothEdges(bm);
      break;
    case TChangeKind::Opaque:
      Solid(bm);
      break;
    case TChangeKind::Glow:
      Glow(bm, WithAlpha(s.glowColor, s.glowAlpha), distance(s.glowThickness), s.glowInside);
      break;
    case TChangeKind::Shadow:
      Shadow(bm, WithAlpha(s.shadowColor, s.shadowAlpha), distance(s.shadowX), distance(s.shadowY),
             s.shadowSoft);
      break;
    case TChangeKind::Skew:
      // The settings hold hundredths, so 50 becomes a skew of 0.5.
      Skew(bm, s.skewX / 100.0, s.skewY / 100.0);
      break;
    case TChangeKind::Buttonize:
      Buttonize(bm, WithAlpha(s.buttonColor, s.buttonAlpha), distance(s.buttonThickness),
                s.buttonSmooth);
      break;
    case TChangeKind::Sharpen:
      Sharpen(bm, s.sharpenAmount, s.sharpenColors, s.sharpenAlpha);
      break;
    case TChangeKind::Gradient:
      Gradient(bm, WithAlpha(s.gradientColor1, s.gradientAlpha),
               WithAlpha(s.gradientColor2, s.gradientAlpha), s.gradientKind, s.gradientReplace,
               s.gradientChangeAlpha);
      break;
  }
}

}  // namespace

// A function-local static, built on first use. Every caller gets the same object, so edits made by
// one dialog are still there the next time it opens.
RChangeSettings& ChangeSettings() {
  static RChangeSettings settings;
  return settings;
}

QString ChangeTitle(TChangeKind kind) {
  switch (kind) {
    case TChangeKind::BlackAndWhite:
      return QStringLiteral("Make Black and White");
    case TChangeKind::ValueSaturation:
      return QStringLiteral("Change the Value and Saturation");
    case TChangeKind::Invert:
      return QStringLiteral("Invert the Color");
    case TChangeKind::Fade:
      return QStringLiteral("Fade to a Color");
    case TChangeKind::Opacity:
      return QStringLiteral("Change the Opacity (alpha)");
    case TChangeKind::MirrorFlip:
      return QStringLiteral("Mirror/Flip the Image");
    case TChangeKind::Colorize:
      return QStringLiteral("Colorize the Image");
    case TChangeKind::ColorizePartial:
      return QStringLiteral("Colorize the Image Partial");
    case TChangeKind::Shift:
      return QStringLiteral("Shift the Image");
    case TChangeKind::EraseToColor:
      return QStringLiteral("Erase to a Color");
    case TChangeKind::MakeTransparent:
      return QStringLiteral("Make a Color Transparent");
    case TChangeKind::Blur:
      return QStringLiteral("Blur the Image");
    case TChangeKind::Rotate:
      return QStringLiteral("Rotate the Image");
    case TChangeKind::Scale:
      return QStringLiteral("Scale the Image");
    case TChangeKind::Outline:
      return QStringLiteral("Add an Outline to the Image");
    case TChangeKind::SmoothEdges:
      return QStringLiteral("Smooth the Edges");
    case TChangeKind::Opaque:
      return QStringLiteral("Make the Image Opaque");
    case TChangeKind::Glow:
      return QStringLiteral("Add Glow to the Image");
    case TChangeKind::Shadow:
      return QStringLiteral("Add a Shadow to the Image");
    case TChangeKind::Skew:
      return QStringLiteral("Skew the Image");
    case TChangeKind::Buttonize:
      return QStringLiteral("Turn the Image into a Button");
    case TChangeKind::Sharpen:
      return QStringLiteral("Sharpen the Image");
    case TChangeKind::Gradient:
      return QStringLiteral("Gradient Fill");
  }
  // Reached only for a value outside the named kinds; the title is then empty.
  return {};
}

// True exactly for the seven kinds listed here; every other kind, including Colorize, returns
// false.
bool ChangePicksColor(TChangeKind kind) {
  switch (kind) {
    case TChangeKind::Fade:
    case TChangeKind::ColorizePartial:
    case TChangeKind::EraseToColor:
    case TChangeKind::MakeTransparent:
    case TChangeKind::Outline:
    case TChangeKind::Glow:
    case TChangeKind::Buttonize:
      return true;
    default:
      return false;
  }
}

// Factor 1.0 leaves every pixel distance unchanged, as PreviewDistance shows.
void ApplyChange(TBitmap32& bm, TChangeKind kind, const RChangeSettings& s) {
  Change(bm, kind, s, 1.0);
}

void PreviewChange(TBitmap32& bm, TChangeKind kind, const RChangeSettings& s, double factor) {
  // Scale ignores `factor`, because its percentages are relative to whatever size the copy has.
  if (kind == TChangeKind::Scale) {
    PreviewScale(bm, s);
    return;
  }
  Change(bm, kind, s, factor);
}

// A side of 0 or less is ignored, and if both are, the factor stays 1. Example: 400 x 100 gives
// min(1, 200/400, 200/100) = 0.5.
double ChangePreviewFactor(std::int32_t w, std::int32_t h) {
  double factor = 1.0;
  if (w > 0) {
    factor = std::min(factor, static_cast<double>(kChangePreviewSize) / w);
  }
  if (h > 0) {
    factor = std::min(factor, static_cast<double>(kChangePreviewSize) / h);
  }
  return factor;
}

TBitmap32 ChangePreviewCopy(const TBitmap32& picture, double factor) {
  TBitmap32 copy = picture;
  // An empty picture, or a factor of 1 or more, yields an unchanged copy. Otherwise each side is
  // rounded and kept at least 1.
  if (!copy.Empty() && factor < 1) {
    copy.Stretch(std::max(platform::Round(picture.s_w * factor), 1),
                 std::max(platform::Round(picture.s_h * factor), 1), 3);
  }
  return copy;
}

}  // namespace imaging
