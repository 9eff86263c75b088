#pragma once

#include "imaging/Bitmap32_Class.h"

#include <QString>

#include <cstdint>

namespace imaging {

// The effects the effect dialog asks parameters for, in the order of its groups.
enum class TChangeKind : std::int32_t {
  BlackAndWhite,
  ValueSaturation,
  Invert,
  Fade,
  Opacity,
  MirrorFlip,
  Colorize,
  ColorizePartial,
  Shift,
  EraseToColor,
  MakeTransparent,
  Blur,
  Rotate,
  Scale,
  Outline,
  SmoothEdges,
  Opaque,
  Glow,
  Shadow,
  Skew,
  Buttonize,
  Sharpen,
  Gradient,
};
inline constexpr std::int32_t kChangeKindCount = 23;

// Every control value of the effect dialog; one set lives for the program run, so each effect
// opens with what was chosen last. Colours are kept opaque; the effect's opacity control, where
// it has one, gives the alpha when the effect is applied.
struct RChangeSettings {
  std::int32_t value = 127;
  std::int32_t saturation = 127;
  TColor32 fadeColor = 0xFF000000u;
  std::int32_t fadeAmount = 127;
  std::int32_t opacity = 127;
  bool opacityRelative = true;
  bool mirror = true;
  bool flip = false;
  std::int32_t hue = 0;
  bool hueShift = false;
  std::int32_t partialNewHue = 0;
  std::int32_t partialOldHue = 0;
  std::int32_t partialTolerance = 16;
  bool partialShift = false;
  std::int32_t shiftX = 0;
  std::int32_t shiftY = 0;
  bool wrapX = false;
  bool wrapY = false;
  TColor32 eraseColor = 0xFF000000u;
  std::int32_t eraseAlpha = 0;
  TColor32 transparentColor = 0xFF000000u;
  std::int32_t transparentTolerance = 0;
  std::int32_t blurAmount = 1;  // 1 small, 2 medium, 3 large
  bool blurColors = true;
  bool blurAlpha = true;
  std::int32_t angle = 90;
  bool clockwise = true;
  std::int32_t scalePercent = 100;
  bool scaleHorizontal = true;
  bool scaleVertical = true;
  TColor32 outlineColor = 0xFF000000u;
  std::int32_t outlineThickness = 1;
  bool outlineInside = false;
  bool outlineRemove = false;
  bool outlineSmooth = false;
  TColor32 glowColor = 0xFF000000u;
  std::int32_t glowThickness = 4;
  std::int32_t glowAlpha = 128;
  bool glowInside = false;
  TColor32 shadowColor = 0xFF000000u;
  std::int32_t shadowX = 4;
  std::int32_t shadowY = 4;
  std::int32_t shadowAlpha = 128;
  bool shadowSoft = true;
  std::int32_t skewX = 0;  // hundredths
  std::int32_t skewY = 0;
  TColor32 buttonColor = 0xFF000000u;
  std::int32_t buttonThickness = 8;
  std::int32_t buttonAlpha = 128;
  bool buttonSmooth = false;
  std::int32_t sharpenAmount = 1;  // 1 subtle, 2 strong, 3 special
  bool sharpenColors = true;
  bool sharpenAlpha = false;
  TColor32 gradientColor1 = 0xFF000000u;
  TColor32 gradientColor2 = 0xFFFFFFFFu;
  std::int32_t gradientAlpha = 255;
  std::int32_t gradientKind = 0;  // 0..11
  bool gradientReplace = true;
  bool gradientChangeAlpha = false;

  // Whether the user has chosen the colour to make transparent; until then the dialog starts
  // from the colour of the picture's bottom-left pixel, which is usually the background.
  bool transparentColorChosen = false;

  // The dialog's "Apply to all images in the sprite", kept between uses like the rest.
  bool applyToAll = true;
};
RChangeSettings& ChangeSettings();

// The dialog's window title for the effect.
QString ChangeTitle(TChangeKind kind);
// Whether a click on the original picture picks the effect's colour (or, for the partial
// colouring, its old hue).
bool ChangePicksColor(TChangeKind kind);

// Applies the effect with the settings, as the editors do after OK.
void ApplyChange(TBitmap32& bm, TChangeKind kind, const RChangeSettings& s);
// The same on the dialog's preview copy, made at `factor` (0 < factor ≤ 1) of the picture's
// size: pixel distances (shift, outline thickness, glow size, shadow offset, button size) are
// multiplied by it and rounded up. The scale effect's preview with both percentages at 100 or
// more cuts the centre out and stretches it back.
void PreviewChange(TBitmap32& bm, TChangeKind kind, const RChangeSettings& s, double factor);

// The dialog's previews are squares of this many pixels.
inline constexpr std::int32_t kChangePreviewSize = 200;
// The factor that fits a w x h picture into the preview square, never above 1.
double ChangePreviewFactor(std::int32_t w, std::int32_t h);
// The picture at `factor` of its size (at least 1 x 1), resampled with quality 3; the effects
// are previewed on it.
TBitmap32 ChangePreviewCopy(const TBitmap32& picture, double factor);

}  // namespace imaging
