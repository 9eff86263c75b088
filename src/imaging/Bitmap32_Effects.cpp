#include "imaging/Bitmap32_Effects.h"

#include "imaging/Image_Draw.h"

#include "platform/Support_Round.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace imaging {

namespace {

TColor32& At(TBitmap32& bm, std::int32_t x, std::int32_t y) {
  return bm.s_data[static_cast<std::size_t>(y) * static_cast<std::size_t>(bm.s_w) +
                   static_cast<std::size_t>(x)];
}

TColor32 At(const TBitmap32& bm, std::int32_t x, std::int32_t y) {
  return bm.s_data[static_cast<std::size_t>(y) * static_cast<std::size_t>(bm.s_w) +
                   static_cast<std::size_t>(x)];
}

bool Inside(const TBitmap32& bm, std::int32_t x, std::int32_t y) {
  return x >= 0 && y >= 0 && x < bm.s_w && y < bm.s_h;
}

std::uint8_t Byte(std::int64_t value) {
  return static_cast<std::uint8_t>(std::clamp<std::int64_t>(value, 0, 255));
}

TColor32 WithAlpha(TColor32 col, std::uint8_t alpha) {
  return (col & 0x00FFFFFFu) | (TColor32{alpha} << 24);
}

template <typename F>
void EachPixel(TBitmap32& bm, F f) {
  for (TColor32& pixel : bm.s_data) {
    pixel = f(pixel);
  }
}

// For effects whose colour depends on the pixel's colour alone and which keep its alpha, as
// those through HSV do: the colour of the last pixel and of recent ones are remembered, so flat
// areas and the few colours of a sprite cost a comparison instead of a round trip through HSV.
template <typename F>
void EachHsv(TBitmap32& bm, F f) {
  constexpr int kBits = 12;
  // A colour in the high half, its result in the low; no colour has the high half all ones.
  constexpr std::uint64_t kEmpty = ~std::uint64_t{0};
  std::vector<std::uint64_t> recent(std::size_t{1} << kBits, kEmpty);
  TColor32 lastColour = 0xFFFFFFFFu;
  TColor32 lastResult = 0;
  for (TColor32& pixel : bm.s_data) {
    const TColor32 colour = pixel & 0x00FFFFFFu;
    if (colour != lastColour) {
      std::uint64_t& slot = recent[(colour * 2654435761u) >> (32 - kBits)];
      if (slot >> 32 == colour) {
        lastResult = static_cast<TColor32>(slot);
      } else {
        lastResult = f(RGBToHSV(pixel), pixel) & 0x00FFFFFFu;
        slot = std::uint64_t{colour} << 32 | lastResult;
      }
      lastColour = colour;
    }
    pixel = (pixel & 0xFF000000u) | lastResult;
  }
}

// Averages q x q sub-samples of `source` per destination pixel, the sub-sample's source position
// given by `where`; transparent or outside samples add nothing.
template <typename Where>
TBitmap32 Resampled(const TBitmap32& source, std::int32_t w, std::int32_t h, std::int32_t q,
                    Where where) {
  TBitmap32 out(w, h);
  const double samples = static_cast<double>(q) * q;
  for (std::int32_t i = 0; i < h; ++i) {
    for (std::int32_t j = 0; j < w; ++j) {
      double a = 0;
      double r = 0;
      double g = 0;
      double b = 0;
      for (std::int32_t u = 0; u < q; ++u) {
        for (std::int32_t v = 0; v < q; ++v) {
          const auto [sx, sy] = where(j, i, static_cast<double>(u) / q, static_cast<double>(v) / q);
          if (!Inside(source, sx, sy)) {
            continue;
          }
          const TColor32 pixel = At(source, sx, sy);
          if (Alpha32(pixel) == 0) {
            continue;
          }
          a += Alpha32(pixel);
          r += Red32(pixel);
          g += Green32(pixel);
          b += Blue32(pixel);
        }
      }
      At(out, j, i) =
          MakeColor32(Byte(platform::Round(r / samples)), Byte(platform::Round(g / samples)),
                      Byte(platform::Round(b / samples)), Byte(platform::Round(a / samples)));
    }
  }
  return out;
}

// Halves rounding down: truncation would map -1 to 0 and, when the sides differ by an odd
// number, repeat an edge row of a size-keeping turn.
std::int32_t HalfDown(std::int32_t value) {
  return value >= 0 ? value / 2 : -((-value + 1) / 2);
}

// A square turned in place, where both forms of the turn below agree: the 90° turn moves
// (x, y) to (y, n − 1 − x), so each pixel of a quarter of the square starts a cycle of four
// that is rotated with one temporary. Walking that quarter in tiles keeps the four blocks a
// tile touches in the first-level cache, and no second picture is allocated or cleared.
void QuarterTurnSquare(TBitmap32& bm, bool ninety) {
  const std::int32_t n = bm.s_w;
  TColor32* p = bm.s_data.data();
  const auto at = [p, n](std::int32_t x, std::int32_t y) -> TColor32& {
    return p[static_cast<std::ptrdiff_t>(y) * n + x];
  };
  const std::int32_t qw = n / 2;
  const std::int32_t qh = (n + 1) / 2;
  constexpr std::int32_t kTile = 32;
  for (std::int32_t ya = 0; ya < qh; ya += kTile) {
    for (std::int32_t xa = 0; xa < qw; xa += kTile) {
      for (std::int32_t y = ya; y < std::min(ya + kTile, qh); ++y) {
        for (std::int32_t x = xa; x < std::min(xa + kTile, qw); ++x) {
          TColor32& p0 = at(x, y);
          TColor32& p1 = at(y, n - 1 - x);
          TColor32& p2 = at(n - 1 - x, n - 1 - y);
          TColor32& p3 = at(n - 1 - y, x);
          const TColor32 first = p0;
          if (ninety) {
            p0 = p3;
            p3 = p2;
            p2 = p1;
            p1 = first;
          } else {
            p0 = p1;
            p1 = p2;
            p2 = p3;
            p3 = first;
          }
        }
      }
    }
  }
}

void QuarterTurn(TBitmap32& bm, bool ninety, bool resize) {
  const std::int32_t w = bm.s_w;
  const std::int32_t h = bm.s_h;
  if (w == h) {
    QuarterTurnSquare(bm, ninety);
    return;
  }
  const std::int32_t W = resize ? h : w;
  const std::int32_t H = resize ? w : h;
  // The turned pixel (j, i) is the source's (HalfDown(cx ∓ 2i), HalfDown(cy ± 2j)) for
  // constants cx and cy; halving rounds down, so that is (x0 ∓ i, y0 ± j): a whole source column
  // per row of the result.
  const std::int32_t x0 = ninety ? HalfDown(w + H - 2) : HalfDown(w - H);
  const std::int32_t dx = ninety ? -1 : 1;
  const std::int32_t y0 = ninety ? HalfDown(h - W) : HalfDown(h + W - 2);
  const std::int32_t dy = ninety ? 1 : -1;
  // The rows and columns of the result whose source lies inside; the rest stay transparent.
  const std::int32_t ilo = std::max(0, ninety ? x0 - w + 1 : -x0);
  const std::int32_t ihi = std::min(H, ninety ? x0 + 1 : w - x0);
  const std::int32_t jlo = std::max(0, ninety ? -y0 : y0 - h + 1);
  const std::int32_t jhi = std::min(W, ninety ? h - y0 : y0 + 1);
  TBitmap32 out(W, H);
  const TColor32* src = bm.s_data.data();
  TColor32* dst = out.s_data.data();
  const auto uw = static_cast<std::ptrdiff_t>(w);
  const auto uW = static_cast<std::ptrdiff_t>(W);
  // Square tiles, so that the lines read along the source's rows and those written along the
  // result's rows both stay in the first-level cache while a tile is copied.
  constexpr std::int32_t kTile = 32;
  for (std::int32_t ib = ilo; ib < ihi; ib += kTile) {
    const std::int32_t ie = std::min(ib + kTile, ihi);
    for (std::int32_t jb = jlo; jb < jhi; jb += kTile) {
      const std::int32_t je = std::min(jb + kTile, jhi);
      for (std::int32_t j = jb; j < je; ++j) {
        const TColor32* from = src + static_cast<std::ptrdiff_t>(y0 + dy * j) * uw + x0;
        TColor32* to = dst + j;
        for (std::int32_t i = ib; i < ie; ++i) {
          to[i * uW] = from[dx * i];
        }
      }
    }
  }
  bm = std::move(out);
}

// For each row offset 0..r of a disc of radius r, the largest column offset inside it
// (dx² + dy² ≤ r²).
std::vector<std::int32_t> DiscHalfWidths(std::int32_t r) {
  std::vector<std::int32_t> half(static_cast<std::size_t>(r) + 1);
  std::int32_t x = r;
  for (std::int32_t dy = 0; dy <= r; ++dy) {
    while (std::int64_t{x} * x + std::int64_t{dy} * dy > std::int64_t{r} * r) {
      --x;
    }
    half[static_cast<std::size_t>(dy)] = x;
  }
  return half;
}

// For every pixel and every squared radius of `r2s`, the largest value of `values` (w x h)
// within that disc around it; positions outside the picture count as `outside`. Each row of a
// disc is a window, and the windows of one width are the running maxima of one pass over every
// row, shared by all the discs, so the work grows with the radius, not with its square.
std::vector<std::vector<std::uint8_t>> DiscMaxima(const std::vector<std::uint8_t>& values,
                                                  std::int32_t w, std::int32_t h,
                                                  const std::vector<std::int64_t>& r2s,
                                                  std::uint8_t outside) {
  struct Disc {
    std::int32_t r = 0;
    std::vector<std::int32_t> half;  // by row offset
  };
  std::vector<Disc> discs;
  std::int32_t largest = 0;
  for (const std::int64_t r2 : r2s) {
    Disc disc;
    while (std::int64_t{disc.r + 1} * (disc.r + 1) <= r2) {
      ++disc.r;
    }
    disc.half.resize(static_cast<std::size_t>(disc.r) + 1);
    for (std::int32_t dy = 0, x = disc.r; dy <= disc.r; ++dy) {
      while (std::int64_t{x} * x + std::int64_t{dy} * dy > r2) {
        --x;
      }
      disc.half[static_cast<std::size_t>(dy)] = x;
    }
    largest = std::max(largest, disc.r);
    discs.push_back(std::move(disc));
  }
  std::vector<std::vector<std::uint8_t>> results(discs.size(),
                                                 std::vector<std::uint8_t>(values.size(), 0));
  std::vector<std::uint8_t> windows(values.size());
  std::vector<std::uint8_t> padded;
  std::vector<std::uint8_t> prefix;
  std::vector<std::uint8_t> suffix;
  for (std::int32_t v = 0; v <= largest; ++v) {
    if (std::ranges::none_of(discs, [v](const Disc& disc) {
          return std::ranges::find(disc.half, v) != disc.half.end();
        })) {
      continue;
    }
    // Running maxima over windows of 2v + 1 in blocks of that length: each window is the
    // suffix of one block and the prefix of the next.
    const std::size_t k = 2 * static_cast<std::size_t>(v) + 1;
    const std::size_t length = static_cast<std::size_t>(w) + k - 1;
    padded.assign(length, outside);
    prefix.resize(length);
    suffix.resize(length);
    for (std::int32_t y = 0; y < h; ++y) {
      std::copy_n(values.begin() + static_cast<std::ptrdiff_t>(y) * w, w, padded.begin() + v);
      for (std::size_t x = 0; x < length; ++x) {
        prefix[x] = x % k == 0 ? padded[x] : std::max(prefix[x - 1], padded[x]);
      }
      for (std::size_t x = length; x-- > 0;) {
        suffix[x] =
            (x + 1) % k == 0 || x + 1 == length ? padded[x] : std::max(suffix[x + 1], padded[x]);
      }
      std::uint8_t* out = windows.data() + static_cast<std::size_t>(y) * w;
      for (std::int32_t j = 0; j < w; ++j) {
        out[j] = std::max(suffix[static_cast<std::size_t>(j)],
                          prefix[static_cast<std::size_t>(j) + k - 1]);
      }
    }
    for (std::size_t d = 0; d < discs.size(); ++d) {
      const Disc& disc = discs[d];
      for (std::int32_t dy = -disc.r; dy <= disc.r; ++dy) {
        if (disc.half[static_cast<std::size_t>(std::abs(dy))] != v) {
          continue;
        }
        for (std::int32_t i = 0; i < h; ++i) {
          std::uint8_t* row = results[d].data() + static_cast<std::size_t>(i) * w;
          const std::int32_t y = i + dy;
          if (y < 0 || y >= h) {
            for (std::int32_t j = 0; j < w; ++j) {
              row[j] = std::max(row[j], outside);
            }
            continue;
          }
          const std::uint8_t* from = windows.data() + static_cast<std::size_t>(y) * w;
          for (std::int32_t j = 0; j < w; ++j) {
            row[j] = std::max(row[j], from[j]);
          }
        }
      }
    }
  }
  return results;
}

}  // namespace

void Shift(TBitmap32& bm, std::int32_t x, std::int32_t y, bool h, bool v) {
  if (bm.Empty()) {
    return;
  }
  const TBitmap32 copy = bm;
  bm.Fill(kTransparent32, kBlendCopy);
  if (h) {
    x %= bm.s_w;
    x += x < 0 ? bm.s_w : 0;
  }
  if (v) {
    y %= bm.s_h;
    y += y < 0 ? bm.s_h : 0;
  }
  bm.Draw(x, y, copy, kBlendCopy);
  if (h) {
    bm.Draw(x - bm.s_w, y, copy, kBlendCopy);
  }
  if (v) {
    bm.Draw(x, y - bm.s_h, copy, kBlendCopy);
  }
  if (h && v) {
    bm.Draw(x - bm.s_w, y - bm.s_h, copy, kBlendCopy);
  }
}

void Mirror(TBitmap32& bm) {
  for (std::int32_t i = 0; i < bm.s_h; ++i) {
    std::reverse(bm.s_data.begin() + static_cast<std::ptrdiff_t>(i) * bm.s_w,
                 bm.s_data.begin() + static_cast<std::ptrdiff_t>(i + 1) * bm.s_w);
  }
}

void Flip(TBitmap32& bm) {
  for (std::int32_t i = 0; i < bm.s_h / 2; ++i) {
    std::swap_ranges(bm.s_data.begin() + static_cast<std::ptrdiff_t>(i) * bm.s_w,
                     bm.s_data.begin() + static_cast<std::ptrdiff_t>(i + 1) * bm.s_w,
                     bm.s_data.begin() + static_cast<std::ptrdiff_t>(bm.s_h - 1 - i) * bm.s_w);
  }
}

void BlackAndWhite(TBitmap32& bm) {
  EachPixel(bm, [](TColor32 p) {
    const auto grey = static_cast<std::uint8_t>((Red32(p) + Green32(p) + Blue32(p)) / 3);
    return MakeColor32(grey, grey, grey, Alpha32(p));
  });
}

void Invert(TBitmap32& bm) {
  EachPixel(bm, [](TColor32 p) { return p ^ 0x00FFFFFFu; });
}

void Solid(TBitmap32& bm) {
  EachPixel(bm, [](TColor32 p) { return p | 0xFF000000u; });
}

void Erase(TBitmap32& bm, TColor32 col) {
  std::ranges::fill(bm.s_data, col);
}

void Fade(TBitmap32& bm, TColor32 col, std::int32_t amount) {
  const std::int32_t a = std::clamp(amount, 0, 255);
  const auto mix = [a](std::int32_t channel, std::int32_t target) {
    return static_cast<std::uint8_t>((channel * (255 - a) + a * target) / 255);
  };
  EachPixel(bm, [&](TColor32 p) {
    return MakeColor32(mix(Red32(p), Red32(col)), mix(Green32(p), Green32(col)),
                       mix(Blue32(p), Blue32(col)),
                       static_cast<std::uint8_t>(Alpha32(p) * Alpha32(col) / 255));
  });
}

void Transparency(TBitmap32& bm, std::int32_t amount, bool rel) {
  if (rel) {
    EachPixel(bm, [amount](TColor32 p) {
      return WithAlpha(p, Byte(std::int64_t{amount} * Alpha32(p) / 127));
    });
    return;
  }
  const std::uint8_t alpha = Byte(amount);
  EachPixel(bm, [alpha](TColor32 p) { return Alpha32(p) != 0 ? WithAlpha(p, alpha) : p; });
}

void SetHue(TBitmap32& bm, std::int32_t hue) {
  SetHuePartial(bm, 0, 255, hue);
}

void ShiftHue(TBitmap32& bm, std::int32_t hue) {
  ShiftHuePartial(bm, 0, 255, hue);
}

void SetHuePartial(TBitmap32& bm, std::int32_t from, std::int32_t till, std::int32_t hue) {
  EachHsv(bm, [&](const THSV32& c, TColor32 p) {
    return c.h >= from && c.h <= till ? HSVToRGB(static_cast<std::uint8_t>(hue), c.s, c.v, c.a) : p;
  });
}

void ShiftHuePartial(TBitmap32& bm, std::int32_t from, std::int32_t till, std::int32_t hue) {
  EachHsv(bm, [&](const THSV32& c, TColor32 p) {
    return c.h >= from && c.h <= till
               ? HSVToRGB(static_cast<std::uint8_t>(c.h + hue), c.s, c.v, c.a)
               : p;
  });
}

namespace {

std::uint8_t Scaled(std::uint8_t value, std::int32_t amount) {
  const std::int32_t a = std::clamp(amount, 0, 255);
  const std::int32_t k = 2 * (a - 128) + 1;
  if (k > 0) {
    return static_cast<std::uint8_t>(value + (255 - value) * k / 255);
  }
  return static_cast<std::uint8_t>(value * 2 * a / 255);
}

}  // namespace

void ChangeValue(TBitmap32& bm, std::int32_t amount) {
  EachHsv(bm, [amount](const THSV32& c, TColor32) {
    return HSVToRGB(c.h, c.s, Scaled(c.v, amount), c.a);
  });
}

void ChangeSaturation(TBitmap32& bm, std::int32_t amount) {
  EachHsv(bm, [amount](const THSV32& c, TColor32) {
    return HSVToRGB(c.h, Scaled(c.s, amount), c.v, c.a);
  });
}

void ReplaceColor(TBitmap32& bm, TColor32 from, TColor32 to, bool setalpha, bool comparealpha,
                  std::int32_t tolerance) {
  const auto near = [tolerance](std::int32_t a, std::int32_t b) {
    return std::abs(a - b) <= tolerance;
  };
  EachPixel(bm, [&](TColor32 p) {
    const bool matches = near(Red32(p), Red32(from)) && near(Green32(p), Green32(from)) &&
                         near(Blue32(p), Blue32(from)) &&
                         (!comparealpha || near(Alpha32(p), Alpha32(from)));
    if (!matches) {
      return p;
    }
    return WithAlpha(to, setalpha ? Alpha32(to) : Alpha32(p));
  });
}

void RemoveBackground(TBitmap32& bm, TColor32 col, std::int32_t tolerance) {
  ReplaceColor(bm, col, col & 0x00FFFFFFu, true, false, tolerance);
}

void RemoveBackgroundAuto(TBitmap32& bm, std::int32_t tolerance) {
  if (!bm.Empty()) {
    RemoveBackground(bm, At(bm, 0, bm.s_h - 1), tolerance);
  }
}

namespace {

// The first form, with 64-bit sums and a copy of the picture: for kernels whose weighted sums
// could pass the 32 bits of the narrow form below.
void ConvolveWide(TBitmap32& bm, std::int32_t kw, std::int32_t kh,
                  const std::vector<std::int32_t>& kernel, std::int64_t sum, bool docol,
                  bool doalpha) {
  const TBitmap32 copy = bm;
  const std::int32_t rx = kw / 2;
  const std::int32_t ry = kh / 2;
  for (std::int32_t i = 0; i < bm.s_h; ++i) {
    for (std::int32_t j = 0; j < bm.s_w; ++j) {
      std::int64_t total = 0;
      std::int64_t r = 0;
      std::int64_t g = 0;
      std::int64_t b = 0;
      for (std::int32_t y = -ry; y <= ry; ++y) {
        for (std::int32_t x = -rx; x <= rx; ++x) {
          if (!Inside(copy, j + x, i + y)) {
            continue;
          }
          const TColor32 sample = At(copy, j + x, i + y);
          const std::int64_t weight =
              std::int64_t{kernel[static_cast<std::size_t>((y + ry) * kw + x + rx)]} *
              Alpha32(sample);
          total += weight;
          r += weight * Red32(sample);
          g += weight * Green32(sample);
          b += weight * Blue32(sample);
        }
      }
      TColor32& pixel = At(bm, j, i);
      const TColor32 own = At(copy, j, i);
      std::uint8_t nr = Red32(own);
      std::uint8_t ng = Green32(own);
      std::uint8_t nb = Blue32(own);
      std::uint8_t na = Alpha32(own);
      if (docol && total > 0) {
        const double t = static_cast<double>(total);
        nr = Byte(platform::Round(static_cast<double>(r) / t));
        ng = Byte(platform::Round(static_cast<double>(g) / t));
        nb = Byte(platform::Round(static_cast<double>(b) / t));
      }
      if (doalpha && na != 0 && sum > 0) {
        na = Byte(platform::Round(static_cast<double>(total) / static_cast<double>(sum)));
      }
      pixel = MakeColor32(nr, ng, nb, na);
    }
  }
}

// Byte(platform::Round(q)) for a quotient that is no NaN, inline and without a call: a value
// below 0 or above 255 gives the bound either way, and within them the fraction is exact, so a
// tie goes to the even neighbour as Round's does.
std::int32_t RoundedByte(double q) {
  const double c = std::min(std::max(q, 0.0), 255.0);
  const auto below = static_cast<std::int32_t>(c);
  const double fraction = c - below;
  return below + (static_cast<std::int32_t>(fraction > 0.5) |
                  (static_cast<std::int32_t>(fraction == 0.5) & below & 1));
}

// While every |weight| sums to at most this, a sum of weight · alpha · channel fits in 32 bits.
constexpr std::int64_t kNarrowWeights = std::numeric_limits<std::int32_t>::max() / (255 * 255);

// The convolution in 32-bit sums, row by row. Each source row is read once into premultiplied
// planes (alpha and alpha times each channel) kept in a ring of the kernel's height, so the
// picture is not copied, rows outside the picture are skipped instead of tested per tap, and
// each tap is one pass over a whole row that the compiler vectorises. The sums are the literal
// form's exactly (integers, in any order), and so are the quotients: the same doubles divided.
template <bool DoCol, bool DoAlpha>
void ConvolveNarrow(TBitmap32& bm, std::int32_t kw, std::int32_t kh,
                    const std::vector<std::int32_t>& kernel, std::int64_t sum) {
  const std::int32_t w = bm.s_w;
  const std::int32_t h = bm.s_h;
  const std::int32_t rx = kw / 2;
  const std::int32_t ry = kh / 2;
  const auto uw = static_cast<std::size_t>(w);
  constexpr std::size_t kPlanes = DoCol ? 4 : 1;
  // Rows outside the picture are never needed, so a kernel taller than it needs no more rows.
  const std::int32_t depth = std::min(kh, h);
  std::vector<std::uint16_t> ring(static_cast<std::size_t>(depth) * kPlanes * uw);
  const auto plane = [&](std::int32_t row, std::size_t which) {
    return ring.data() + (static_cast<std::size_t>(row % depth) * kPlanes + which) * uw;
  };
  const auto load = [&](std::int32_t row) {
    const TColor32* src = bm.s_data.data() + static_cast<std::size_t>(row) * uw;
    std::uint16_t* a = plane(row, 0);
    for (std::size_t j = 0; j < uw; ++j) {
      a[j] = static_cast<std::uint16_t>(src[j] >> 24);
    }
    if constexpr (DoCol) {
      std::uint16_t* ar = plane(row, 1);
      std::uint16_t* ag = plane(row, 2);
      std::uint16_t* ab = plane(row, 3);
      for (std::size_t j = 0; j < uw; ++j) {
        const std::uint32_t p = src[j];
        const std::uint32_t alpha = p >> 24;
        ar[j] = static_cast<std::uint16_t>(alpha * (p >> 16 & 0xFF));
        ag[j] = static_cast<std::uint16_t>(alpha * (p >> 8 & 0xFF));
        ab[j] = static_cast<std::uint16_t>(alpha * (p & 0xFF));
      }
    }
  };
  std::vector<std::int32_t> sums(kPlanes * uw);
  std::int32_t* total = sums.data();
  // Each total the alphas can reach, negative..positive, and its rounded share of the
  // kernel's sum, while that range is small; beyond it each pixel divides.
  std::int64_t negative = 0;
  std::int64_t positive = 0;
  for (const std::int32_t k : kernel) {
    (k < 0 ? negative : positive) += std::int64_t{k} * 255;
  }
  const bool alphaTable = positive - negative < 65536;
  std::vector<std::uint8_t> alphas;
  if (DoAlpha && sum > 0 && alphaTable) {
    alphas.resize(static_cast<std::size_t>(positive - negative + 1));
    for (std::int64_t t = negative; t <= positive; ++t) {
      alphas[static_cast<std::size_t>(t - negative)] =
          static_cast<std::uint8_t>(RoundedByte(static_cast<double>(t) / static_cast<double>(sum)));
    }
  }
  for (std::int32_t row = 0; row < std::min(ry, h); ++row) {
    load(row);
  }
  for (std::int32_t i = 0; i < h; ++i) {
    if (i + ry < h) {
      load(i + ry);
    }
    std::fill(sums.begin(), sums.end(), 0);
    for (std::int32_t y = std::max(-ry, -i); y <= std::min(ry, h - 1 - i); ++y) {
      for (std::int32_t x = -rx; x <= rx; ++x) {
        const std::int32_t k = kernel[static_cast<std::size_t>((y + ry) * kw + x + rx)];
        // Pixels whose tap falls outside the row take nothing from it.
        const std::int32_t lo = std::max(0, -x);
        const std::int32_t hi = std::min(w, w - x);
        if (k == 0 || lo >= hi) {
          continue;
        }
        const auto n = static_cast<std::size_t>(hi - lo);
        for (std::size_t p = 0; p < kPlanes; ++p) {
          const std::uint16_t* src = plane(i + y, p) + (lo + x);
          std::int32_t* acc = sums.data() + p * uw + lo;
          if (k == 1) {
            for (std::size_t j = 0; j < n; ++j) {
              acc[j] += src[j];
            }
          } else {
            for (std::size_t j = 0; j < n; ++j) {
              acc[j] += k * static_cast<std::int32_t>(src[j]);
            }
          }
        }
      }
    }
    TColor32* out = bm.s_data.data() + static_cast<std::size_t>(i) * uw;
    if constexpr (DoCol) {
      // Each channel's sum becomes its rounded quotient in place.
      for (std::size_t p = 1; p < 4; ++p) {
        std::int32_t* channel = sums.data() + p * uw;
        for (std::size_t j = 0; j < uw; ++j) {
          // A total of 0 or less keeps the colour; dividing by 1 there keeps it finite.
          const std::int32_t t = total[j] > 0 ? total[j] : 1;
          channel[j] = RoundedByte(static_cast<double>(channel[j]) / static_cast<double>(t));
        }
      }
    }
    for (std::size_t j = 0; j < uw; ++j) {
      const TColor32 own = out[j];
      TColor32 colour = own & 0x00FFFFFFu;
      TColor32 alpha = own >> 24;
      if constexpr (DoCol) {
        const TColor32 mixed = static_cast<TColor32>(sums[uw + j]) << 16 |
                               static_cast<TColor32>(sums[2 * uw + j]) << 8 |
                               static_cast<TColor32>(sums[3 * uw + j]);
        colour = total[j] > 0 ? mixed : colour;
      }
      if constexpr (DoAlpha) {
        if (alpha != 0 && sum > 0) {
          alpha = static_cast<TColor32>(
              alphaTable ? alphas[static_cast<std::size_t>(total[j] - negative)]
                         : RoundedByte(static_cast<double>(total[j]) / static_cast<double>(sum)));
        }
      }
      out[j] = alpha << 24 | colour;
    }
  }
}

}  // namespace

void Convolve(TBitmap32& bm, std::int32_t kw, std::int32_t kh,
              const std::vector<std::int32_t>& kernel, bool docol, bool doalpha) {
  if (bm.Empty() || kw < 1 || kh < 1 || kw % 2 == 0 || kh % 2 == 0 ||
      kernel.size() != static_cast<std::size_t>(kw) * static_cast<std::size_t>(kh)) {
    return;
  }
  std::int64_t sum = 0;
  std::int64_t magnitude = 0;
  for (const std::int32_t k : kernel) {
    sum += k;
    magnitude += std::abs(std::int64_t{k});
  }
  if (magnitude > kNarrowWeights) {
    ConvolveWide(bm, kw, kh, kernel, sum, docol, doalpha);
  } else if (docol && doalpha) {
    ConvolveNarrow<true, true>(bm, kw, kh, kernel, sum);
  } else if (docol) {
    ConvolveNarrow<true, false>(bm, kw, kh, kernel, sum);
  } else if (doalpha) {
    ConvolveNarrow<false, true>(bm, kw, kh, kernel, sum);
  }
}

void Blur(TBitmap32& bm, std::int32_t amount, bool docol, bool doalpha, bool smooth) {
  std::vector<std::int32_t> kernel;
  if (amount <= 1) {
    kernel = smooth ? std::vector<std::int32_t>{1, 2, 1} : std::vector<std::int32_t>(3, 1);
  } else if (amount == 2) {
    kernel = smooth ? std::vector<std::int32_t>{1, 4, 6, 4, 1} : std::vector<std::int32_t>(5, 1);
  } else {
    kernel = smooth ? std::vector<std::int32_t>{1, 6, 15, 20, 15, 6, 1}
                    : std::vector<std::int32_t>(9, 1);
  }
  const auto n = static_cast<std::int32_t>(kernel.size());
  Convolve(bm, n, 1, kernel, docol, doalpha);
  Convolve(bm, 1, n, kernel, docol, doalpha);
}

void Sharpen(TBitmap32& bm, std::int32_t amount, bool docol, bool doalpha) {
  const std::int32_t around = amount >= 3 ? 1 : -1;
  const std::int32_t centre = amount <= 1 ? 16 : amount == 2 ? 9 : -7;
  std::vector<std::int32_t> kernel(9, around);
  kernel[4] = centre;
  Convolve(bm, 3, 3, kernel, docol, doalpha);
}

void SmoothEdges(TBitmap32& bm) {
  for (std::int32_t y = 0; y < bm.s_h; ++y) {
    for (std::int32_t x = 0; x < bm.s_w; ++x) {
      if (Alpha32(At(bm, x, y)) != 0) {
        continue;
      }
      for (std::int32_t j = std::max(y - 1, 0); j <= std::min(y + 1, bm.s_h - 1); ++j) {
        for (std::int32_t i = std::max(x - 1, 0); i <= std::min(x + 1, bm.s_w - 1); ++i) {
          TColor32& pixel = At(bm, i, j);
          if (Alpha32(pixel) >= 32) {
            pixel -= TColor32{32} << 24;
          }
        }
      }
    }
  }
}

void BleedTransparentEdges(TBitmap32& bm) {
  const std::int32_t w = bm.s_w;
  const std::int32_t h = bm.s_h;
  const auto visible = [&bm](std::int32_t x, std::int32_t y) { return Alpha32(At(bm, x, y)) != 0; };
  for (std::int32_t y = 0; y < h; ++y) {
    for (std::int32_t x = 0; x < w; ++x) {
      TColor32& pixel = At(bm, x, y);
      if (Alpha32(pixel) != 0) {
        continue;
      }
      if (x > 0 && visible(x - 1, y)) {
        pixel = At(bm, x - 1, y);
      } else if (x < w - 1 && visible(x + 1, y)) {
        pixel = At(bm, x + 1, y);
      } else if (y > 0 && visible(x, y - 1)) {
        pixel = At(bm, x, y - 1);
      } else if (y < h - 1 && visible(x, y + 1)) {
        pixel = At(bm, x, y + 1);
      }
      pixel &= 0x00FFFFFFu;
    }
  }
}

void Rotate(TBitmap32& bm, double angle, bool clockwise, std::int32_t quality, bool resize) {
  if (bm.Empty() || !std::isfinite(angle)) {
    return;
  }
  double a = std::fmod(clockwise ? 360.0 - angle : angle, 360.0);
  if (a < 0) {
    a += 360.0;
  }
  if (a == 0) {
    return;
  }
  if (a == 90 || a == 270) {
    QuarterTurn(bm, a == 90, resize);
    return;
  }
  if (a == 180) {
    std::ranges::reverse(bm.s_data);
    return;
  }
  const double radians = a * std::numbers::pi / 180.0;
  const double c = std::cos(radians);
  const double s = std::sin(radians);
  const double w = bm.s_w;
  const double h = bm.s_h;
  std::int32_t W = bm.s_w;
  std::int32_t H = bm.s_h;
  if (resize) {
    W = static_cast<std::int32_t>(std::ceil(std::abs(w * c) + std::abs(h * s)));
    H = static_cast<std::int32_t>(std::ceil(std::abs(h * c) + std::abs(w * s)));
    if (!SizeAllowed(W, H)) {
      return;
    }
  }
  const double halfW = W / 2.0;
  const double halfH = H / 2.0;
  bm = Resampled(bm, W, H, std::max(quality, 1),
                 [&](std::int32_t j, std::int32_t i, double u, double v) {
                   const double fx = u + j - halfW;
                   const double fy = v + i - halfH;
                   return std::pair{platform::Round(w / 2 + fx * c - fy * s),
                                    platform::Round(h / 2 + fx * s + fy * c)};
                 });
}

void Scale(TBitmap32& bm, double xscale, double yscale) {
  if (bm.Empty()) {
    return;
  }
  const std::int32_t w = bm.s_w;
  const std::int32_t h = bm.s_h;
  const std::int32_t neww = platform::Round(w * xscale);
  const std::int32_t newh = platform::Round(h * yscale);
  if (neww <= 0 || newh <= 0) {
    // Scaled to nothing, nothing is left to see.
    bm.Fill(kTransparent32, kBlendCopy);
    return;
  }
  if (!SizeAllowed(neww, newh)) {
    return;
  }
  bm.Stretch(neww, newh, 3);
  bm.Resize(w, h, 5, kTransparent32);
}

void Skew(TBitmap32& bm, double xskew, double yskew) {
  // The sub-samples sit off the pixel centres, so resampling without a skew would blur.
  if (bm.Empty() || (xskew == 0 && yskew == 0)) {
    return;
  }
  const std::int32_t cx = bm.s_w / 2;
  const std::int32_t cy = bm.s_h / 2;
  bm = Resampled(bm, bm.s_w, bm.s_h, 3, [&](std::int32_t j, std::int32_t i, double u, double v) {
    const double ox = u + j - cx;
    const double oy = v + i - cy;
    return std::pair{platform::Round(cx + ox + oy * xskew), platform::Round(cy + oy + ox * yskew)};
  });
}

void Outline(TBitmap32& bm, TColor32 col, bool inside, bool remove, bool smooth, std::int32_t ww) {
  if (bm.Empty()) {
    return;
  }
  const TBitmap32 reference = bm;
  if (remove) {
    bm.Fill(kTransparent32, kBlendCopy);
  }
  // Each row of the disc is a span; counting the solid pixels of a span from the row's running
  // count makes the work grow with the radius, not with its square.
  const std::int32_t w = bm.s_w;
  const std::int32_t h = bm.s_h;
  // Beyond the picture's diagonal a larger disc finds nothing more.
  const std::int32_t r = std::clamp(ww, 0, w + h);
  std::vector<std::int32_t> solidBefore(static_cast<std::size_t>(h) * (w + 1), 0);
  for (std::int32_t i = 0; i < h; ++i) {
    std::int32_t* row = solidBefore.data() + static_cast<std::size_t>(i) * (w + 1);
    for (std::int32_t j = 0; j < w; ++j) {
      row[j + 1] = row[j] + (Alpha32(At(reference, j, i)) > 0 ? 1 : 0);
    }
  }
  const std::vector<std::int32_t> half = DiscHalfWidths(r);
  for (std::int32_t i = 0; i < h; ++i) {
    for (std::int32_t j = 0; j < w; ++j) {
      const bool solid = Alpha32(At(reference, j, i)) > 0;
      if (solid != inside) {
        continue;
      }
      bool other = false;
      for (std::int32_t dy = -r; dy <= r && !other; ++dy) {
        const std::int32_t y = i + dy;
        if (y < 0 || y >= h) {
          continue;
        }
        const std::int32_t span = half[static_cast<std::size_t>(std::abs(dy))];
        const std::int32_t lo = std::max(j - span, 0);
        const std::int32_t hi = std::min(j + span, w - 1);
        const std::int32_t* row = solidBefore.data() + static_cast<std::size_t>(y) * (w + 1);
        const std::int32_t solids = row[hi + 1] - row[lo];
        other = solid ? solids < hi - lo + 1 : solids > 0;
      }
      if (other) {
        At(bm, j, i) = col;
      }
    }
  }
  if (smooth) {
    SmoothEdges(bm);
  }
}

void Glow(TBitmap32& bm, TColor32 col, std::int32_t size, bool inside) {
  if (bm.Empty()) {
    return;
  }
  size = std::max(size, 0);
  const std::int32_t b = size + 2;
  const std::int64_t near = std::int64_t{size - 2} * (size - 2);
  const std::int64_t mid = std::int64_t{size} * size;
  const std::int64_t far = std::int64_t{size + 1} * (size + 1);
  const std::int64_t rim = std::int64_t{b} * b;
  const std::int32_t A = Alpha32(col);
  const TBitmap32 copy = bm;
  const std::int32_t w = bm.s_w;
  const std::int32_t h = bm.s_h;
  // Each sample's strength; outside the picture it is 255 inside the image and 0 around it.
  std::vector<std::uint8_t> strength(bm.s_data.size());
  for (std::size_t k = 0; k < strength.size(); ++k) {
    const std::uint8_t alpha = Alpha32(copy.s_data[k]);
    strength[k] = inside ? static_cast<std::uint8_t>(255 - alpha) : alpha;
  }
  const std::uint8_t outside = inside ? 255 : 0;
  // The attenuation only grows with the distance, so the strongest attenuated sample is the
  // largest of: the strongest sample of each band's whole disc, shifted by that band's shift
  // (a nearer sample counted there with a larger shift never beats its own band).
  const struct {
    std::int64_t from;
    std::int64_t to;  // exclusive
    int shift;
  } bands[] = {{0, near, 0},
               {near, mid, 1},
               {std::max(near, mid), far, 3},
               {std::max({near, mid, far}), rim + 1, 4}};
  // A disc beyond the picture's diagonal finds nothing more.
  const std::int64_t cover = std::int64_t{w + h} * (w + h);
  std::vector<std::int64_t> radii;
  std::vector<int> shifts;
  for (const auto& band : bands) {
    const std::int64_t last = std::min(band.to, rim + 1) - 1;
    if (last >= band.from) {
      radii.push_back(std::min(last, cover));
      shifts.push_back(band.shift);
    }
  }
  const std::vector<std::vector<std::uint8_t>> maxima = DiscMaxima(strength, w, h, radii, outside);
  std::vector<std::uint8_t> strongest(strength.size(), 0);
  for (std::size_t band = 0; band < maxima.size(); ++band) {
    for (std::size_t k = 0; k < strongest.size(); ++k) {
      strongest[k] =
          std::max(strongest[k], static_cast<std::uint8_t>(maxima[band][k] >> shifts[band]));
    }
  }
  TBitmap32 glow(bm.s_w, bm.s_h, col);
  for (std::int32_t i = 0; i < bm.s_h; ++i) {
    for (std::int32_t j = 0; j < bm.s_w; ++j) {
      At(glow, j, i) = WithAlpha(
          col,
          static_cast<std::uint8_t>(
              A * strongest[static_cast<std::size_t>(i) * static_cast<std::size_t>(w) + j] / 255));
    }
  }
  Blur(glow, b / 4, false, true);
  if (inside) {
    bm.Draw(0, 0, glow, kBlendNormal);
    for (std::size_t k = 0; k < bm.s_data.size(); ++k) {
      bm.s_data[k] = WithAlpha(bm.s_data[k], Alpha32(copy.s_data[k]));
    }
    return;
  }
  bm = std::move(glow);
  bm.Draw(0, 0, copy, kBlendNormal);
}

void Shadow(TBitmap32& bm, TColor32 col, std::int32_t x, std::int32_t y, bool smooth) {
  if (bm.Empty()) {
    return;
  }
  const TBitmap32 copy = bm;
  const std::int32_t A = Alpha32(col);
  for (std::int32_t i = 0; i < bm.s_h; ++i) {
    for (std::int32_t j = 0; j < bm.s_w; ++j) {
      const std::int32_t sx = j - x;
      const std::int32_t sy = i - y;
      std::int32_t g = 0;
      if (!smooth) {
        g = Inside(copy, sx, sy) ? Alpha32(At(copy, sx, sy)) : 0;
      } else {
        for (std::int32_t dy = -2; dy <= 2 && g < 255; ++dy) {
          for (std::int32_t dx = -2; dx <= 2 && g < 255; ++dx) {
            if (!Inside(copy, sx + dx, sy + dy)) {
              continue;
            }
            const std::int32_t alpha = Alpha32(At(copy, sx + dx, sy + dy));
            const std::int32_t d = dx * dx + dy * dy;
            g = std::max(g, d == 0 ? alpha : d == 1 ? alpha / 3 : alpha / 9);
          }
        }
      }
      At(bm, j, i) = WithAlpha(col, static_cast<std::uint8_t>(A * g / 255));
    }
  }
  if (smooth) {
    Blur(bm, 1, false, true);
  }
  bm.Draw(0, 0, copy, kBlendNormal);
}

void Buttonize(TBitmap32& bm, TColor32 col, std::int32_t size, bool smooth) {
  if (bm.Empty()) {
    return;
  }
  const std::int32_t w = bm.s_w;
  const std::int32_t h = bm.s_h;
  const std::int32_t n = std::min({size, w / 2, h / 2});
  if (n <= 0) {
    return;
  }
  const std::uint8_t A = Alpha32(col);
  const TColor32 base = col;
  const TColor32 dark =
      MakeColor32(Red32(col) / 2, Green32(col) / 2, Blue32(col) / 2, Alpha32(col));
  const TColor32 black = MakeColor32(0, 0, 0, A);
  TBitmap32 layer(w, h);
  for (std::int32_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / n;
    const auto band = [&](TColor32 c) {
      return smooth ? WithAlpha(c, static_cast<std::uint8_t>(A * (n - i) / n)) : c;
    };
    const TColor32 light = band(LerpColor32(dark, base, t));
    const TColor32 shade = band(LerpColor32(black, dark, t));
    for (std::int32_t j = i; j <= w - 1 - i; ++j) {
      At(layer, j, i) = light;
      At(layer, j, h - 1 - i) = shade;
    }
    for (std::int32_t k = i; k <= h - 1 - i; ++k) {
      At(layer, i, k) = light;
      At(layer, w - 1 - i, k) = shade;
    }
  }
  bm.Draw(0, 0, layer, kBlendNormal);
}

namespace {

// Per column, the rows a 1-pixel line from (0, y0) to (w, y1) covers, drawn as the drawing
// module draws it: a pixel per step along the longer axis, the other coordinate rounded half
// up, the end left out.
std::vector<std::pair<std::int64_t, std::int64_t>> LineRows(std::int64_t w, std::int64_t y0,
                                                            std::int64_t y1) {
  std::vector<std::pair<std::int64_t, std::int64_t>> rows(
      static_cast<std::size_t>(w), {std::numeric_limits<std::int64_t>::max(), 0});
  const std::int64_t dy = y1 - y0;
  const std::int64_t steps = std::max(w, std::abs(dy));
  const auto floorDiv = [](std::int64_t a, std::int64_t b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
  };
  for (std::int64_t k = 0; k < steps; ++k) {
    const std::int64_t x = w >= std::abs(dy) ? k : floorDiv(2 * k * w + steps, 2 * steps);
    const std::int64_t y =
        w >= std::abs(dy) ? y0 + floorDiv(2 * k * dy + steps, 2 * steps) : y0 + (dy > 0 ? k : -k);
    if (x < w) {
      auto& [lo, hi] = rows[static_cast<std::size_t>(x)];
      hi = lo > hi ? y : std::max(hi, y);
      lo = std::min(lo, y);
    }
  }
  return rows;
}

// Smallest m with m² ≥ v.
std::int64_t CeilSqrt(std::int64_t v) {
  auto m = static_cast<std::int64_t>(std::sqrt(static_cast<double>(v)));
  while (m > 0 && (m - 1) * (m - 1) >= v) {
    --m;
  }
  while (m * m < v) {
    ++m;
  }
  return m;
}

}  // namespace

// Each figure of the gradient is a drawing of the drawing module (filled with a 1-pixel outline
// of its own colour); every pixel takes the colour of the last figure over it, found in one
// pass instead of drawing the figures one over the other.
TBitmap32 GradientBitmap(std::int32_t w, std::int32_t h, TColor32 col1, std::int32_t kind,
                         TColor32 col2) {
  w = std::max(w, 1);
  h = std::max(h, 1);
  const TColor32 c1 = col1 | 0xFF000000u;
  const TColor32 c2 = col2 | 0xFF000000u;
  TBitmap32 result(w, h, c1);
  const auto colour = [&](std::int64_t i, std::int64_t n) {
    return LerpColor32(c1, c2, n > 0 ? static_cast<double>(i) / static_cast<double>(n) : 0.0);
  };
  const auto put = [&](std::int64_t x, std::int64_t y, TColor32 c) {
    At(result, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)) = c;
  };
  switch (kind) {
    case 0:
    case 1:
      for (std::int32_t y = 0; y < h; ++y) {
        for (std::int32_t x = 0; x < w; ++x) {
          put(x, y, kind == 0 ? colour(x, w) : colour(y, h));
        }
      }
      break;
    case 2: {
      const std::int64_t n = std::min(w, h) / 2;
      for (std::int32_t y = 0; y < h; ++y) {
        for (std::int32_t x = 0; x < w; ++x) {
          put(x, y, colour(std::min<std::int64_t>({x, y, w - 1 - x, h - 1 - y, n}), n));
        }
      }
      break;
    }
    case 3: {
      // The ellipses are nested, so each pixel's last one is found from the rings of a row.
      const std::int32_t n = std::min(w, h) / 2;
      const auto span = [&](std::int32_t i, std::int32_t y) {
        return i <= n && i <= w - 1 - i && i <= h - 1 - i
                   ? EllipseRowSpan(i, i, w - 1 - i, h - 1 - i, y)
                   : TSpan{};
      };
      for (std::int32_t y = 0; y < h; ++y) {
        TSpan outer = span(0, y);
        for (std::int32_t i = 0; outer.first <= outer.last; ++i) {
          const TSpan inner = span(i + 1, y);
          const TColor32 c = colour(i, n);
          const bool hollow = inner.first <= inner.last;
          for (std::int64_t x = outer.first; x <= (hollow ? inner.first - 1 : outer.last); ++x) {
            put(x, y, c);
          }
          for (std::int64_t x = hollow ? inner.last + 1 : outer.last + 1; x <= outer.last; ++x) {
            put(x, y, c);
          }
          outer = inner;
        }
      }
      break;
    }
    case 4:
    case 5: {
      const std::int64_t n = (kind == 4 ? w : h) / 2;
      const std::int64_t length = kind == 4 ? w : h;
      for (std::int32_t y = 0; y < h; ++y) {
        for (std::int32_t x = 0; x < w; ++x) {
          const std::int64_t v = kind == 4 ? x : y;
          std::int64_t last = -1;
          if (v <= n) {
            last = v;
          }
          if (length - v <= n) {
            last = std::max(last, length - v);
          }
          if (last >= 0) {
            put(x, y, colour(last, n));
          }
        }
      }
      break;
    }
    case 6:
    case 7: {
      // Line i of the first set is the base line moved down by i, of the second moved up.
      const auto rows = kind == 6 ? LineRows(w, 0, h) : LineRows(w, h, 0);
      for (std::int32_t x = 0; x < w; ++x) {
        const auto [lo, hi] = rows[static_cast<std::size_t>(x)];
        if (lo > hi) {
          continue;
        }
        for (std::int32_t y = 0; y < h; ++y) {
          std::int64_t last = -1;
          if (std::min<std::int64_t>(h, y - lo) >= std::max<std::int64_t>(0, y - hi)) {
            last = std::min<std::int64_t>(h, y - lo);
          }
          if (std::min<std::int64_t>(h, hi - y) >= std::max<std::int64_t>(0, lo - y)) {
            last = std::max(last, std::min<std::int64_t>(h, hi - y));
          }
          if (last >= 0) {
            put(x, y, colour(last, h));
          }
        }
      }
      break;
    }
    case 8:
    case 9:
    case 10:
    case 11: {
      // The smallest circle around the corner that holds the pixel's centre is drawn last.
      const std::int64_t cx = kind == 9 || kind == 11 ? w : 0;
      const std::int64_t cy = kind == 10 || kind == 11 ? h : 0;
      const std::int64_t n = std::min(w, h);
      for (std::int32_t y = 0; y < h; ++y) {
        const std::int64_t dy = 2 * std::int64_t{y} + 1 - 2 * cy;
        for (std::int32_t x = 0; x < w; ++x) {
          const std::int64_t dx = 2 * std::int64_t{x} + 1 - 2 * cx;
          const std::int64_t f = (CeilSqrt(dx * dx + dy * dy) + 1) / 2;
          if (f <= n) {
            put(x, y, LerpColor32(c2, c1, static_cast<double>(f) / static_cast<double>(n)));
          }
        }
      }
      break;
    }
    default:
      break;
  }
  if (Alpha32(col1) != 255) {
    Transparency(result, Alpha32(col1), false);
  }
  return result;
}

void ApplyPattern(TBitmap32& bm, const TBitmap32& pattern, bool tile, bool replace,
                  bool changealpha) {
  if (bm.Empty() || pattern.Empty()) {
    return;
  }
  TBitmap32 stretched = pattern;
  if (!tile) {
    stretched.Stretch(bm.s_w, bm.s_h, 3);
  }
  for (std::int32_t i = 0; i < bm.s_h; ++i) {
    for (std::int32_t j = 0; j < bm.s_w; ++j) {
      const TColor32 p = At(stretched, j % stretched.s_w, i % stretched.s_h);
      TColor32& pixel = At(bm, j, i);
      if (replace) {
        pixel = WithAlpha(p, changealpha ? Alpha32(p) : Alpha32(pixel));
        continue;
      }
      const auto times = [](std::uint8_t a, std::uint8_t b) {
        return static_cast<std::uint8_t>(a * b / 255);
      };
      pixel = MakeColor32(times(Red32(p), Red32(pixel)), times(Green32(p), Green32(pixel)),
                          times(Blue32(p), Blue32(pixel)),
                          changealpha ? times(Alpha32(p), Alpha32(pixel)) : Alpha32(pixel));
    }
  }
}

void Gradient(TBitmap32& bm, TColor32 col1, TColor32 col2, std::int32_t kind, bool replace,
              bool changealpha) {
  if (!bm.Empty()) {
    ApplyPattern(bm, GradientBitmap(bm.s_w, bm.s_h, col1, kind, col2), false, replace, changealpha);
  }
}

void ScaleAlpha(TBitmap32& bm, std::int32_t amount) {
  double factor = 0;
  if (amount >= 255) {
    factor = 255;
  } else if (amount >= 128) {
    const double x = (amount - 128) / 40.0;
    factor = x * x + 1;
  } else if (amount >= 1) {
    factor = amount / 128.0;
  }
  EachPixel(bm, [factor](TColor32 p) {
    return WithAlpha(p, Byte(std::min(platform::Round(factor * Alpha32(p)), 255)));
  });
}

void MultiplyAlphaByMask(TBitmap32& bm, const TBitmap32& mask) {
  const std::int32_t w = std::min(bm.s_w, mask.s_w);
  const std::int32_t h = std::min(bm.s_h, mask.s_h);
  for (std::int32_t i = 0; i < h; ++i) {
    for (std::int32_t j = 0; j < w; ++j) {
      const TColor32 m = At(mask, j, i);
      TColor32& pixel = At(bm, j, i);
      pixel = WithAlpha(pixel, static_cast<std::uint8_t>(
                                   Alpha32(pixel) * (Red32(m) + Green32(m) + Blue32(m)) / 765));
    }
  }
}

void MixBitmaps(TBitmap32& bm, const TBitmap32& other, double t) {
  const std::int32_t w = std::min(bm.s_w, other.s_w);
  const std::int32_t h = std::min(bm.s_h, other.s_h);
  const auto mix = [t](std::uint8_t a, std::uint8_t b) {
    return Byte(platform::Round((1 - t) * a + t * b));
  };
  for (std::int32_t i = 0; i < h; ++i) {
    for (std::int32_t j = 0; j < w; ++j) {
      const TColor32 o = At(other, j, i);
      TColor32& p = At(bm, j, i);
      p = MakeColor32(mix(Red32(p), Red32(o)), mix(Green32(p), Green32(o)),
                      mix(Blue32(p), Blue32(o)), mix(Alpha32(p), Alpha32(o)));
    }
  }
}

}  // namespace imaging
