#pragma once

#include "imaging/Bitmap32_Class.h"

#include <cstdint>
#include <vector>

namespace imaging {

// Whole-picture effects of the image and sprite editors, each on one picture in place with its
// exact integer or floating-point rule. None fails: out-of-range parameters are clamped and an
// empty picture is left as it is. "round" is to nearest with ties to even; div truncates.

// Moves the picture by (x, y); with `h` (`v`) what leaves one side comes back at the other.
void Shift(TBitmap32& bm, std::int32_t x, std::int32_t y, bool h, bool v);
void Mirror(TBitmap32& bm);
void Flip(TBitmap32& bm);
// R, G and B become their mean; alpha kept.
void BlackAndWhite(TBitmap32& bm);
void Invert(TBitmap32& bm);
// Every alpha 255.
void Solid(TBitmap32& bm);
// Every pixel `col`.
void Erase(TBitmap32& bm, TColor32 col);
// Towards `col` by amount/255; alpha scaled by the alpha of `col`.
void Fade(TBitmap32& bm, TColor32 col, std::int32_t amount);
// Relative: alpha·amount/127 (127 keeps it); absolute: every visible pixel gets `amount`.
void Transparency(TBitmap32& bm, std::int32_t amount, bool rel);
void SetHue(TBitmap32& bm, std::int32_t hue);
void ShiftHue(TBitmap32& bm, std::int32_t hue);
// Only pixels whose hue lies in from..till (no wrap-around).
void SetHuePartial(TBitmap32& bm, std::int32_t from, std::int32_t till, std::int32_t hue);
void ShiftHuePartial(TBitmap32& bm, std::int32_t from, std::int32_t till, std::int32_t hue);
// 255 drives the component to 255, 0 to 0, 128 keeps it.
void ChangeValue(TBitmap32& bm, std::int32_t amount);
void ChangeSaturation(TBitmap32& bm, std::int32_t amount);
// Pixels within `tolerance` of `from` in every colour channel (and alpha with `comparealpha`)
// take the colour of `to`, and its alpha with `setalpha`.
void ReplaceColor(TBitmap32& bm, TColor32 from, TColor32 to, bool setalpha, bool comparealpha,
                  std::int32_t tolerance);
// Pixels of `col`'s colour (within `tolerance`) become transparent, keeping their colour.
void RemoveBackground(TBitmap32& bm, TColor32 col, std::int32_t tolerance);
// The same with the colour of the bottom-left pixel.
void RemoveBackgroundAuto(TBitmap32& bm, std::int32_t tolerance);
// A kw x kh kernel (both odd and positive, kw·kh values) weighted by the samples' alpha; the
// outside counts in the kernel's sum, so edges lose opacity. Transparent pixels stay so.
void Convolve(TBitmap32& bm, std::int32_t kw, std::int32_t kh,
              const std::vector<std::int32_t>& kernel, bool docol, bool doalpha);
// Two passes (a row, then a column) of the box kernel of 3, 5 or 9 ones for amounts 1, 2, 3;
// `smooth` takes the weighted kernels instead.
void Blur(TBitmap32& bm, std::int32_t amount, bool docol, bool doalpha, bool smooth = false);
// Subtle (1), strong (2) or special (3) 3 x 3 kernels.
void Sharpen(TBitmap32& bm, std::int32_t amount, bool docol, bool doalpha);
// In scan order, each transparent pixel takes 32 alpha from each neighbour that has 32 or more.
void SmoothEdges(TBitmap32& bm);
// Each transparent pixel takes the colour of a visible neighbour (left, right, above, below)
// and stays transparent: what the runner's filtering mixes in stays the picture's own colours.
void BleedTransparentEdges(TBitmap32& bm);
// Counter-clockwise by `angle` degrees (clockwise: 360 − angle), taken modulo 360 first, so a
// whole turn changes nothing; `quality`² sub-samples; the picture grows to hold the turned one
// only with `resize`. Size-keeping quarter turns centre the turned picture.
void Rotate(TBitmap32& bm, double angle, bool clockwise, std::int32_t quality, bool resize);
// Stretched by the factors with quality 3 and centred on the old canvas; a size that rounds to
// 0 leaves a transparent picture.
void Scale(TBitmap32& bm, double xscale, double yscale);
// No skew changes nothing.
void Skew(TBitmap32& bm, double xskew, double yskew);
// `col` along the edge of the visible part, `ww` pixels wide, inside or outside it.
void Outline(TBitmap32& bm, TColor32 col, bool inside, bool remove, bool smooth, std::int32_t ww);
void Glow(TBitmap32& bm, TColor32 col, std::int32_t size, bool inside);
void Shadow(TBitmap32& bm, TColor32 col, std::int32_t x, std::int32_t y, bool smooth);
// A bevel `size` wide: light top and left, dark bottom and right.
void Buttonize(TBitmap32& bm, TColor32 col, std::int32_t size, bool smooth);
// The gradient of `kind` 0..11 from `col1` to `col2`, opaque unless `col1` has less alpha.
TBitmap32 GradientBitmap(std::int32_t w, std::int32_t h, TColor32 col1, std::int32_t kind,
                         TColor32 col2);
// The pattern's pixels replace (or multiply) the picture's colours, and with `changealpha` its
// alpha; the pattern is stretched to the picture unless tiled.
void ApplyPattern(TBitmap32& bm, const TBitmap32& pattern, bool tile, bool replace,
                  bool changealpha);
void Gradient(TBitmap32& bm, TColor32 col1, TColor32 col2, std::int32_t kind, bool replace,
              bool changealpha);
void ScaleAlpha(TBitmap32& bm, std::int32_t amount);
void MultiplyAlphaByMask(TBitmap32& bm, const TBitmap32& mask);
void MixBitmaps(TBitmap32& bm, const TBitmap32& other, double t);

}  // namespace imaging
