#include "imaging/Image_Draw.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace imaging {

namespace {

__extension__ using Wide = __int128;

// Beyond this no figure of an editor reaches; it keeps every product below in range.
constexpr std::int64_t kCoordLimit = std::int64_t{1} << 28;

std::int64_t Clamped(std::int64_t v) {
  return std::clamp(v, -kCoordLimit, kCoordLimit);
}

enum TCell : std::uint8_t { kNone = 0, kFill = 1, kPen = 2 };

// Largest r with r² ≤ v, for 0 ≤ v < 2^126.
std::int64_t WideSqrt(Wide v) {
  if (v <= 0) {
    return 0;
  }
  auto r = static_cast<std::int64_t>(std::sqrt(static_cast<long double>(v)));
  while (r > 0 && Wide{r} * r > v) {
    --r;
  }
  while (Wide{r + 1} * (r + 1) <= v) {
    ++r;
  }
  return r;
}

// Floor of a / b for b > 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The cells an ellipse inscribed in the edges [l, r) x [t, b) covers on row `row`, by the
// centres of the cells; integers throughout, so the figure is exactly symmetric.
TSpan EllipseSpan(std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t b,
                  std::int64_t row) {
  const std::int64_t a2 = r - l;  // the doubled radii
  const std::int64_t b2 = b - t;
  const std::int64_t y = 2 * row + 1 - (t + b);
  if (a2 <= 0 || b2 <= 0 || y < -b2 || y > b2) {
    return {};
  }
  const Wide q = Wide{a2} * a2 * (Wide{b2} * b2 - Wide{y} * y) / (Wide{b2} * b2);
  const std::int64_t xmax = WideSqrt(q);
  // Cells c with |2c + 1 − (l + r)| ≤ xmax.
  return {FloorDiv(l + r - 1 - xmax + 1, 2), FloorDiv(l + r - 1 + xmax, 2)};
}

// The cells of a shape on one row, in edge coordinates of the grid; `corner` the size of the
// rounded rectangle's corner ellipses.
TSpan ShapeSpan(std::int32_t kind, std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t b,
                std::int64_t corner, std::int64_t row) {
  if (row < t || row >= b) {
    return {};
  }
  if (kind == kShapeEllipse) {
    return EllipseSpan(l, t, r, b, row);
  }
  if (kind == kShapeRoundRect) {
    const std::int64_t ew = std::min(corner, r - l);
    const std::int64_t eh = std::min(corner, b - t);
    const std::int64_t centre = 2 * row + 1;
    if (centre < 2 * t + eh) {
      return {EllipseSpan(l, t, l + ew, t + eh, row).first,
              EllipseSpan(r - ew, t, r, t + eh, row).last};
    }
    if (centre > 2 * b - eh) {
      return {EllipseSpan(l, b - eh, l + ew, b, row).first,
              EllipseSpan(r - ew, b - eh, r, b, row).last};
    }
  }
  return {l, r - 1};
}

bool InSpan(const TSpan& span, std::int64_t x) {
  return x >= span.first && x <= span.last;
}

// The coverage mask over the grid cells of one picture area: one cell per pixel, or 2 x 2 with
// anti-aliasing. Figures write pen and fill cells into it; Apply turns it into pixels.
class CCoverage {
 public:
  CCoverage(const TBitmap32& bm, const TDrawSettings& s, std::int64_t x0, std::int64_t y0,
            std::int64_t x1, std::int64_t y1)
      : m_scale(s.antiAliased ? 2 : 1),
        m_width(std::max<std::int64_t>(1, std::int64_t{s.penWidth} * m_scale)) {
    m_area.Left = static_cast<std::int32_t>(std::max<std::int64_t>(x0, 0));
    m_area.Top = static_cast<std::int32_t>(std::max<std::int64_t>(y0, 0));
    m_area.Right = static_cast<std::int32_t>(std::min<std::int64_t>(x1, bm.s_w - 1));
    m_area.Bottom = static_cast<std::int32_t>(std::min<std::int64_t>(y1, bm.s_h - 1));
    if (Empty()) {
      m_area = kNoRect32;
      return;
    }
    m_gx0 = std::int64_t{m_area.Left} * m_scale;
    m_gy0 = std::int64_t{m_area.Top} * m_scale;
    m_gw = (std::int64_t{m_area.Right} - m_area.Left + 1) * m_scale;
    m_gh = (std::int64_t{m_area.Bottom} - m_area.Top + 1) * m_scale;
    m_cells.assign(static_cast<std::size_t>(m_gw * m_gh), kNone);
  }

  bool Empty() const { return m_area.Right < m_area.Left || m_area.Bottom < m_area.Top; }
  const TRect32& Area() const { return m_area; }
  std::int64_t Scale() const { return m_scale; }
  bool Thin() const { return m_width == 1; }

  // A picture point's cell for a 1-cell pen: the cell right of and below the pixel's centre.
  std::int64_t ThinCell(std::int64_t v) const { return v * m_scale + m_scale - 1; }
  // A picture point on the path of a wider pen: the pixel's centre, moved half a cell right and
  // down when the pen and the pixel differ in parity, so the stroke covers whole cells.
  double PathPos(std::int64_t v) const {
    return static_cast<double>(v * m_scale) + m_scale / 2.0 +
           (((m_width - m_scale) & 1) != 0 ? 0.5 : 0.0);
  }
  // Grid edge of a picture pixel's left or top side.
  std::int64_t Edge(std::int64_t v) const { return v * m_scale; }
  std::int64_t CornerSize() const { return 16 * m_scale; }

  void Set(std::int64_t gx, std::int64_t gy, TCell cell) {
    gx -= m_gx0;
    gy -= m_gy0;
    if (gx >= 0 && gy >= 0 && gx < m_gw && gy < m_gh) {
      m_cells[static_cast<std::size_t>(gy * m_gw + gx)] = cell;
    }
  }
  // Cells first..last of grid row gy, clipped.
  void SetRun(std::int64_t first, std::int64_t last, std::int64_t gy, TCell cell) {
    if (gy < m_gy0 || gy >= m_gy0 + m_gh) {
      return;
    }
    first = std::max(first, m_gx0);
    last = std::min(last, m_gx0 + m_gw - 1);
    if (first > last) {
      return;
    }
    const auto row = static_cast<std::size_t>((gy - m_gy0) * m_gw);
    std::fill(m_cells.begin() + static_cast<std::ptrdiff_t>(row + (first - m_gx0)),
              m_cells.begin() + static_cast<std::ptrdiff_t>(row + (last - m_gx0) + 1), cell);
  }
  std::int64_t RowFirst() const { return m_gy0; }
  std::int64_t RowEnd() const { return m_gy0 + m_gh; }
  std::int64_t ColumnFirst() const { return m_gx0; }
  std::int64_t ColumnEnd() const { return m_gx0 + m_gw; }

  // A 1-cell line from cell a to cell b without b: one cell per step along the longer axis, the
  // other coordinate rounded half up. Only the steps inside the mask are walked.
  void ThinLine(std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by) {
    const std::int64_t dx = bx - ax;
    const std::int64_t dy = by - ay;
    const bool xmajor = std::abs(dx) >= std::abs(dy);
    const std::int64_t steps = xmajor ? std::abs(dx) : std::abs(dy);
    if (steps == 0) {
      return;
    }
    const std::int64_t major0 = xmajor ? ax : ay;
    const std::int64_t dir = (xmajor ? dx : dy) > 0 ? 1 : -1;
    const std::int64_t lo = xmajor ? m_gx0 : m_gy0;
    const std::int64_t hi = lo + (xmajor ? m_gw : m_gh) - 1;
    // Steps i with major0 + dir·i inside [lo, hi].
    std::int64_t i0 = dir > 0 ? lo - major0 : major0 - hi;
    std::int64_t i1 = dir > 0 ? hi - major0 : major0 - lo;
    i0 = std::max<std::int64_t>(i0, 0);
    i1 = std::min(i1, steps - 1);
    const std::int64_t minor0 = xmajor ? ay : ax;
    const std::int64_t dminor = xmajor ? dy : dx;
    for (std::int64_t i = i0; i <= i1; ++i) {
      const std::int64_t minor =
          minor0 + static_cast<std::int64_t>(FloorDivWide(Wide{2} * i * dminor + steps, 2 * steps));
      const std::int64_t major = major0 + dir * i;
      xmajor ? Set(major, minor, kPen) : Set(minor, major, kPen);
    }
  }

  // The disc of diameter `m_width` swept from a to b, row by row: each row of the capsule is
  // one run, the union of the two end discs and the band between them.
  void WideSegment(double ax, double ay, double bx, double by) {
    const double r = m_width / 2.0;
    const auto rowFrom = static_cast<std::int64_t>(std::floor(std::min(ay, by) - r));
    const auto rowTo = static_cast<std::int64_t>(std::ceil(std::max(ay, by) + r));
    if (std::max(ax, bx) + r < static_cast<double>(m_gx0) ||
        std::min(ax, bx) - r > static_cast<double>(m_gx0 + m_gw)) {
      return;
    }
    const double dx = bx - ax;
    const double dy = by - ay;
    const double len2 = dx * dx + dy * dy;
    const double len = std::sqrt(len2);
    for (std::int64_t gy = std::max(rowFrom, m_gy0); gy <= std::min(rowTo, m_gy0 + m_gh - 1);
         ++gy) {
      const double yc = static_cast<double>(gy) + 0.5;
      double lo = std::numeric_limits<double>::infinity();
      double hi = -lo;
      const auto widen = [&](double a, double b) {
        if (a <= b) {
          lo = std::min(lo, a);
          hi = std::max(hi, b);
        }
      };
      for (const auto& [px, py] : {std::pair{ax, ay}, std::pair{bx, by}}) {
        const double off = yc - py;
        if (std::abs(off) <= r) {
          const double half = std::sqrt(r * r - off * off);
          widen(px - half, px + half);
        }
      }
      if (len2 > 0) {
        const double oy = yc - ay;
        // Along the segment: 0 ≤ (x − ax)·dx + oy·dy ≤ len².
        double a1 = -std::numeric_limits<double>::infinity();
        double b1 = -a1;
        if (dx != 0) {
          const double p = ax + (0 - oy * dy) / dx;
          const double q = ax + (len2 - oy * dy) / dx;
          a1 = std::min(p, q);
          b1 = std::max(p, q);
        } else if (oy * dy < 0 || oy * dy > len2) {
          a1 = b1 = std::numeric_limits<double>::quiet_NaN();
        }
        // Across it: |(x − ax)·dy − oy·dx| ≤ r·len.
        double a2 = -std::numeric_limits<double>::infinity();
        double b2 = -a2;
        if (dy != 0) {
          const double p = ax + (oy * dx - r * len) / dy;
          const double q = ax + (oy * dx + r * len) / dy;
          a2 = std::min(p, q);
          b2 = std::max(p, q);
        } else if (std::abs(oy * dx) > r * len) {
          a2 = b2 = std::numeric_limits<double>::quiet_NaN();
        }
        if (!std::isnan(a1) && !std::isnan(a2)) {
          widen(std::max(a1, a2), std::min(b1, b2));
        }
      }
      if (lo <= hi) {
        const double first = std::ceil(std::max(lo - 0.5, static_cast<double>(m_gx0) - 1));
        const double last = std::floor(std::min(hi - 0.5, static_cast<double>(m_gx0 + m_gw)));
        SetRun(static_cast<std::int64_t>(first), static_cast<std::int64_t>(last), gy, kPen);
      }
    }
  }

  // The pixels under the mask take the settings' colours.
  TRect32 Apply(TBitmap32& bm, const TDrawSettings& s) const {
    if (Empty()) {
      return m_area;
    }
    const TColor32 pen = s.penColor;
    const TColor32 fill = s.fillColor;
    for (std::int32_t y = m_area.Top; y <= m_area.Bottom; ++y) {
      TColor32* row = bm.s_data.data() + static_cast<std::size_t>(y) * bm.s_w;
      const std::uint8_t* cells =
          m_cells.data() + static_cast<std::size_t>((y - m_area.Top) * m_scale * m_gw);
      for (std::int32_t x = m_area.Left; x <= m_area.Right; ++x) {
        const auto cx = static_cast<std::size_t>((x - m_area.Left) * m_scale);
        if (m_scale == 1) {
          if (cells[cx] != kNone) {
            row[x] = BlendPixel(row[x], cells[cx] == kPen ? pen : fill, s.blendMode);
          }
          continue;
        }
        const auto gw = static_cast<std::size_t>(m_gw);
        const std::uint8_t quad[4] = {cells[cx], cells[cx + 1], cells[gw + cx], cells[gw + cx + 1]};
        const auto l = static_cast<std::uint32_t>(std::count(quad, quad + 4, kPen));
        const auto k = static_cast<std::uint32_t>(std::count(quad, quad + 4, kFill));
        const std::uint32_t t = l + k;
        if (t == 0) {
          continue;
        }
        const std::uint32_t a1 = s.penWidth == 1 ? Alpha32(pen) / 2u : Alpha32(pen);
        const auto mix = [&](std::uint32_t c1, std::uint32_t c2) {
          return static_cast<std::uint8_t>(l * c1 / t + k * c2 / t);
        };
        const TColor32 col =
            MakeColor32(mix(Red32(pen), Red32(fill)), mix(Green32(pen), Green32(fill)),
                        mix(Blue32(pen), Blue32(fill)),
                        static_cast<std::uint8_t>(l * a1 / 4 + k * Alpha32(fill) / 4));
        row[x] = BlendPixel(row[x], col,
                            t == 4 || s.blendMode != kBlendCopy ? s.blendMode : kBlendNormal);
      }
    }
    return m_area;
  }

 private:
  static Wide FloorDivWide(Wide a, Wide b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

  std::int64_t m_scale;
  std::int64_t m_width;
  TRect32 m_area;
  std::int64_t m_gx0 = 0;
  std::int64_t m_gy0 = 0;
  std::int64_t m_gw = 0;
  std::int64_t m_gh = 0;
  std::vector<std::uint8_t> m_cells;
};

struct TPoint64 {
  std::int64_t x;
  std::int64_t y;
};

// The mask for figures whose points span [x0, x1] x [y0, y1], widened by the pen and `extra`.
CCoverage CoverageFor(const TBitmap32& bm, const TDrawSettings& s, std::int64_t x0, std::int64_t y0,
                      std::int64_t x1, std::int64_t y1, std::int64_t extra = 0) {
  const std::int64_t margin = std::max(s.penWidth, 0) + 2 + extra;
  return CCoverage(bm, s, x0 - margin, y0 - margin, x1 + margin, y1 + margin);
}

// A closed path of straight edges and quarter ellipses through the centres of the border pixels
// of a box, for pens wider than a cell. Radii 0 give a rectangle, half the box an ellipse; the
// quarters are mirrored from one, so the path is symmetric.
std::vector<std::pair<double, double>> BoxPath(double x1, double y1, double x2, double y2,
                                               double rx, double ry) {
  std::int64_t steps = 0;
  if (rx > 0 && ry > 0) {
    steps = std::clamp<std::int64_t>(
        static_cast<std::int64_t>(std::ceil(std::max(rx, ry) * std::numbers::pi / 4)), 2, 4096);
  }
  std::vector<std::pair<double, double>> quarter;  // offsets from the corner's centre, 0..90°
  for (std::int64_t i = 0; i <= steps; ++i) {
    const double a = std::numbers::pi / 2 * static_cast<double>(i) / static_cast<double>(steps);
    quarter.emplace_back(steps == 0 ? 0 : rx * std::cos(a), steps == 0 ? 0 : ry * std::sin(a));
  }
  const double cl = x1 + rx;
  const double cr = x2 - rx;
  const double ct = y1 + ry;
  const double cb = y2 - ry;
  std::vector<std::pair<double, double>> path;
  for (auto it = quarter.begin(); it != quarter.end(); ++it) {  // top right
    path.emplace_back(cr + it->first, ct - it->second);
  }
  for (auto it = quarter.rbegin(); it != quarter.rend(); ++it) {  // top left
    path.emplace_back(cl - it->first, ct - it->second);
  }
  for (auto it = quarter.begin(); it != quarter.end(); ++it) {  // bottom left
    path.emplace_back(cl - it->first, cb + it->second);
  }
  for (auto it = quarter.rbegin(); it != quarter.rend(); ++it) {  // bottom right
    path.emplace_back(cr + it->first, cb + it->second);
  }
  return path;
}

void WidePath(CCoverage& cov, const std::vector<std::pair<double, double>>& path) {
  for (std::size_t i = 0; i < path.size(); ++i) {
    const auto& a = path[i];
    const auto& b = path[(i + 1) % path.size()];
    cov.WideSegment(a.first, a.second, b.first, b.second);
  }
}

// Even-odd fill of the polygon through the pixels' centres, sampling the cells' centres; an edge
// counts on rows from its upper end, excluding its lower one.
void FillPolygon(CCoverage& cov, const std::vector<TPoint64>& points) {
  const std::int64_t s = cov.Scale();
  std::vector<std::pair<double, double>> v;
  for (const TPoint64& p : points) {
    v.emplace_back(static_cast<double>(p.x * s) + s / 2.0, static_cast<double>(p.y * s) + s / 2.0);
  }
  std::vector<double> crossings;
  for (std::int64_t gy = cov.RowFirst(); gy < cov.RowEnd(); ++gy) {
    const double yc = static_cast<double>(gy) + 0.5;
    crossings.clear();
    for (std::size_t i = 0; i < v.size(); ++i) {
      const auto& a = v[i];
      const auto& b = v[(i + 1) % v.size()];
      if ((a.second <= yc) != (b.second <= yc)) {
        crossings.push_back(a.first +
                            (yc - a.second) * (b.first - a.first) / (b.second - a.second));
      }
    }
    std::sort(crossings.begin(), crossings.end());
    for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
      // Cells whose centre lies in [from, to).
      const double from = std::max(crossings[i], static_cast<double>(cov.ColumnFirst()) - 1);
      const double to = std::min(crossings[i + 1], static_cast<double>(cov.ColumnEnd()) + 1);
      const auto first = static_cast<std::int64_t>(std::ceil(from - 0.5));
      const auto last = static_cast<std::int64_t>(std::ceil(to - 0.5)) - 1;
      cov.SetRun(first, last, gy, kFill);
    }
  }
}

void OutlinePolygon(CCoverage& cov, const std::vector<TPoint64>& points) {
  if (cov.Thin()) {
    for (std::size_t i = 0; i < points.size(); ++i) {
      const TPoint64& a = points[i];
      const TPoint64& b = points[(i + 1) % points.size()];
      cov.ThinLine(cov.ThinCell(a.x), cov.ThinCell(a.y), cov.ThinCell(b.x), cov.ThinCell(b.y));
    }
    if (points.size() == 1) {
      cov.Set(cov.ThinCell(points[0].x), cov.ThinCell(points[0].y), kPen);
    }
    return;
  }
  std::vector<std::pair<double, double>> path;
  for (const TPoint64& p : points) {
    path.emplace_back(cov.PathPos(p.x), cov.PathPos(p.y));
  }
  WidePath(cov, path);
}

void PolygonInto(CCoverage& cov, const std::vector<TPoint64>& points, bool filled) {
  if (points.empty()) {
    return;
  }
  if (filled) {
    FillPolygon(cov, points);
  }
  OutlinePolygon(cov, points);
}

std::vector<TPoint64> ClampedPoints(const std::vector<QPoint>& points) {
  std::vector<TPoint64> out;
  out.reserve(points.size());
  for (const QPoint& p : points) {
    out.push_back({Clamped(p.x()), Clamped(p.y())});
  }
  return out;
}

}  // namespace

TDrawSettings& DrawSettings() {
  static TDrawSettings settings;
  return settings;
}

TSpan EllipseRowSpan(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                     std::int32_t y) {
  const std::int64_t l = Clamped(std::min(x1, x2));
  const std::int64_t r = Clamped(std::max(x1, x2)) + 1;
  const std::int64_t t = Clamped(std::min(y1, y2));
  const std::int64_t b = Clamped(std::max(y1, y2)) + 1;
  return EllipseSpan(l, t, r, b, y);
}

TRect32 DrawShape(TBitmap32& bm, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                  std::int32_t kind, bool filled, const TDrawSettings& s) {
  const std::int64_t xa = Clamped(std::min(x1, x2));
  const std::int64_t xb = Clamped(std::max(x1, x2));
  const std::int64_t ya = Clamped(std::min(y1, y2));
  const std::int64_t yb = Clamped(std::max(y1, y2));
  CCoverage cov = CoverageFor(bm, s, xa, ya, xb, yb);
  if (cov.Empty()) {
    return cov.Area();
  }
  const std::int64_t l = cov.Edge(xa);
  const std::int64_t t = cov.Edge(ya);
  const std::int64_t r = cov.Edge(xb + 1);
  const std::int64_t b = cov.Edge(yb + 1);
  const auto span = [&](std::int64_t row) {
    return ShapeSpan(kind, l, t, r, b, cov.CornerSize(), row);
  };
  for (std::int64_t gy = std::max(cov.RowFirst(), t); gy < std::min(cov.RowEnd(), b); ++gy) {
    const TSpan here = span(gy);
    if (filled) {
      cov.SetRun(here.first, here.last, gy, kFill);
    }
    if (!cov.Thin()) {
      continue;
    }
    // The outline: cells of the fill with a 4-neighbour outside it.
    const TSpan above = span(gy - 1);
    const TSpan below = span(gy + 1);
    const std::int64_t from = std::max(here.first, cov.ColumnFirst());
    const std::int64_t to = std::min(here.last, cov.ColumnEnd() - 1);
    for (std::int64_t gx = from; gx <= to; ++gx) {
      if (gx == here.first || gx == here.last || !InSpan(above, gx) || !InSpan(below, gx)) {
        cov.Set(gx, gy, kPen);
      }
    }
  }
  if (!cov.Thin()) {
    const double px1 = cov.PathPos(xa);
    const double py1 = cov.PathPos(ya);
    // The far sides move back by the whole cell the near ones moved on, so a shape with an
    // even pen is as symmetric as its box.
    const double back = cov.PathPos(0) - static_cast<double>(cov.Scale()) / 2;
    const double px2 = cov.PathPos(xb) - 2 * back;
    const double py2 = cov.PathPos(yb) - 2 * back;
    double rx = 0;
    double ry = 0;
    if (kind == kShapeEllipse) {
      rx = (px2 - px1) / 2;
      ry = (py2 - py1) / 2;
    } else if (kind == kShapeRoundRect) {
      const double scale = static_cast<double>(cov.Scale());
      rx = std::clamp(std::min<double>(cov.CornerSize(), r - l) / 2 - scale / 2, 0.0,
                      (px2 - px1) / 2);
      ry = std::clamp(std::min<double>(cov.CornerSize(), b - t) / 2 - scale / 2, 0.0,
                      (py2 - py1) / 2);
    }
    WidePath(cov, BoxPath(px1, py1, px2, py2, rx, ry));
  }
  return cov.Apply(bm, s);
}

TRect32 DrawLine(TBitmap32& bm, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                 std::int32_t linestyle, const TDrawSettings& s) {
  const TPoint64 a{Clamped(x1), Clamped(y1)};
  const TPoint64 b{Clamped(x2), Clamped(y2)};
  const std::int64_t f = (std::max(s.penWidth, 0) / 3) * 12 + 12;
  const double length =
      std::max(1.0, std::hypot(static_cast<double>(b.x - a.x), static_cast<double>(b.y - a.y)));
  const bool heads = linestyle >= kArrowEnd && linestyle <= kArrowBoth && f < length;
  CCoverage cov = CoverageFor(bm, s, std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                              std::max(a.y, b.y), heads ? f / 3 : 0);
  if (cov.Empty()) {
    return cov.Area();
  }
  if (cov.Thin()) {
    cov.ThinLine(cov.ThinCell(a.x), cov.ThinCell(a.y), cov.ThinCell(b.x), cov.ThinCell(b.y));
    cov.Set(cov.ThinCell(b.x), cov.ThinCell(b.y), kPen);
  } else {
    cov.WideSegment(cov.PathPos(a.x), cov.PathPos(a.y), cov.PathPos(b.x), cov.PathPos(b.y));
  }
  if (heads) {
    const auto dx =
        static_cast<std::int64_t>(std::trunc(static_cast<double>(f * (b.x - a.x)) / length));
    const auto dy =
        static_cast<std::int64_t>(std::trunc(static_cast<double>(f * (b.y - a.y)) / length));
    const std::int64_t t = dy / 3;
    const std::int64_t u = dx / 3;
    if (linestyle == kArrowEnd || linestyle == kArrowBoth) {
      PolygonInto(cov, {{b.x - dx - t, b.y - dy + u}, b, {b.x - dx + t, b.y - dy - u}}, true);
    }
    if (linestyle == kArrowStart || linestyle == kArrowBoth) {
      PolygonInto(cov, {{a.x + dx + t, a.y + dy - u}, a, {a.x + dx - t, a.y + dy + u}}, true);
    }
  }
  return cov.Apply(bm, s);
}

TRect32 DrawPolygon(TBitmap32& bm, const std::vector<QPoint>& points, bool filled,
                    const TDrawSettings& s) {
  if (points.empty()) {
    return kNoRect32;
  }
  const std::vector<TPoint64> p = ClampedPoints(points);
  const auto [minx, maxx] =
      std::minmax_element(p.begin(), p.end(), [](auto& a, auto& b) { return a.x < b.x; });
  const auto [miny, maxy] =
      std::minmax_element(p.begin(), p.end(), [](auto& a, auto& b) { return a.y < b.y; });
  CCoverage cov = CoverageFor(bm, s, minx->x, miny->y, maxx->x, maxy->y);
  if (cov.Empty()) {
    return cov.Area();
  }
  PolygonInto(cov, p, filled);
  return cov.Apply(bm, s);
}

QFont DrawingFont(const TDrawSettings& s) {
  QFont font = s.textFont;
  const double points = font.pointSizeF() > 0 ? font.pointSizeF() : 10.0;
  if (font.pixelSize() <= 0) {
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(points * 96.0 / 72.0))));
  }
  font.setStyleStrategy(QFont::NoSubpixelAntialias);
  return font;
}

std::int32_t TextWidth(const QString& text, const TDrawSettings& s) {
  return QFontMetrics(DrawingFont(s)).horizontalAdvance(text);
}

std::int32_t TextHeight(const QString&, const TDrawSettings& s) {
  return QFontMetrics(DrawingFont(s)).height();
}

TRect32 DrawTextLine(TBitmap32& bm, std::int32_t x, std::int32_t y, const QString& text,
                     const TDrawSettings& s) {
  const QFont font = DrawingFont(s);
  const QFontMetrics metrics(font);
  const std::int64_t size = font.pixelSize();
  const std::int64_t left = std::max<std::int64_t>(std::int64_t{x} - 2, 0);
  const std::int64_t top = std::max<std::int64_t>(std::int64_t{y} - 2, 0);
  const std::int64_t right =
      std::min<std::int64_t>(bm.s_w, std::int64_t{x} + metrics.horizontalAdvance(text) + size);
  const std::int64_t bottom =
      std::min<std::int64_t>(bm.s_h, std::int64_t{y} + metrics.height() + size);
  if (right <= left || bottom <= top || text.isEmpty()) {
    return kNoRect32;
  }
  QImage mask(static_cast<int>(right - left), static_cast<int>(bottom - top),
              QImage::Format_ARGB32_Premultiplied);
  mask.fill(Qt::black);
  {
    QPainter painter(&mask);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(
        QPointF(static_cast<double>(x - left), static_cast<double>(y - top) + metrics.ascent()),
        text);
  }
  const TColor32 pen = s.penColor;
  for (int i = 0; i < mask.height(); ++i) {
    const auto* line = reinterpret_cast<const QRgb*>(mask.constScanLine(i));
    TColor32* row = bm.s_data.data() + static_cast<std::size_t>(top + i) * bm.s_w + left;
    for (int j = 0; j < mask.width(); ++j) {
      const std::uint32_t g = static_cast<std::uint32_t>(qRed(line[j]));
      if ((line[j] & 0x00FFFFFFu) != 0) {
        const auto alpha = static_cast<std::uint8_t>(Alpha32(pen) * g / 255);
        row[j] = BlendPixel(row[j], (pen & 0x00FFFFFFu) | (TColor32{alpha} << 24), s.blendMode);
      }
    }
  }
  return {static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
          static_cast<std::int32_t>(right - 1), static_cast<std::int32_t>(bottom - 1)};
}

std::int32_t FillDistance(TColor32 a, TColor32 b, bool coloronly) {
  const auto diff = [](std::int32_t p, std::int32_t q) { return p > q ? p - q : q - p; };
  if (coloronly) {
    return (diff(Red32(a), Red32(b)) + diff(Green32(a), Green32(b)) + diff(Blue32(a), Blue32(b))) /
           3;
  }
  const std::int32_t aa = Alpha32(a);
  const std::int32_t ba = Alpha32(b);
  return (diff(aa, ba) + diff(aa * Red32(a), ba * Red32(b)) / 256 +
          diff(aa * Green32(a), ba * Green32(b)) / 256 +
          diff(aa * Blue32(a), ba * Blue32(b)) / 256) /
         4;
}

namespace {

// Visited pixels of the fill, a bit each in words of 64, so that whole runs are tested and
// marked a word at a time. One word more than the picture needs lets a run of bits be read
// across a word boundary without a check.
class TVisited {
 public:
  explicit TVisited(std::size_t count) : m_words(count / 64 + 2, 0) {}

  bool Test(std::size_t k) const { return (m_words[k / 64] >> (k % 64) & 1) != 0; }

  // The 8 bits from bit k on.
  std::uint32_t Eight(std::size_t k) const {
    const std::size_t r = k % 64;
    std::uint64_t bits = m_words[k / 64] >> r;
    if (r > 56) {
      bits |= m_words[k / 64 + 1] << (64 - r);
    }
    return static_cast<std::uint32_t>(bits & 0xFF);
  }

  // Bits first..last, both included.
  void Mark(std::size_t first, std::size_t last) {
    const std::size_t a = first / 64;
    const std::size_t b = last / 64;
    const std::uint64_t head = ~std::uint64_t{0} << (first % 64);
    const std::uint64_t tail = ~std::uint64_t{0} >> (63 - last % 64);
    if (a == b) {
      m_words[a] |= head & tail;
      return;
    }
    m_words[a] |= head;
    std::fill(m_words.begin() + static_cast<std::ptrdiff_t>(a) + 1,
              m_words.begin() + static_cast<std::ptrdiff_t>(b), ~std::uint64_t{0});
    m_words[b] |= tail;
  }

 private:
  std::vector<std::uint64_t> m_words;
};

// Whether the 8 pixels from `p` on are all `col`; without a branch per pixel.
bool EightAre(const TColor32* p, TColor32 col) {
  TColor32 differ = 0;
  for (int i = 0; i < 8; ++i) {
    differ |= p[i] ^ col;
  }
  return differ == 0;
}

}  // namespace

void FloodRegion(const TBitmap32& bm, std::int32_t x, std::int32_t y, std::int32_t tolerance,
                 bool coloronly,
                 const std::function<void(std::int32_t, std::int32_t, std::int32_t)>& span) {
  if (x < 0 || y < 0 || x >= bm.s_w || y >= bm.s_h) {
    return;
  }
  const std::int32_t w = bm.s_w;
  const std::int32_t h = bm.s_h;
  const TColor32* pixels = bm.s_data.data();
  const TColor32 start = pixels[static_cast<std::size_t>(y) * w + x];
  TVisited visited(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  const auto index = [w](std::int32_t px, std::int32_t py) {
    return static_cast<std::size_t>(py) * static_cast<std::size_t>(w) +
           static_cast<std::size_t>(px);
  };
  // Whether a colour is within the tolerance depends on the colour alone: the start colour
  // (distance 0) is decided once, and the last colour found outside is remembered, so that
  // flat areas and walls cost a comparison per pixel, or per 8 pixels, not a distance.
  const bool startMatches = tolerance >= 0;
  TColor32 outside = start;
  bool anyOutside = false;
  const auto matches = [&](TColor32 col) {
    if (col == start) {
      return startMatches;
    }
    if (anyOutside && col == outside) {
      return false;
    }
    if (FillDistance(col, start, coloronly) <= tolerance) {
      return true;
    }
    outside = col;
    anyOutside = true;
    return false;
  };
  // Only pixels not yet visited are read for their colour, so the caller may change the
  // visited ones.
  const auto open = [&](std::size_t k) { return !visited.Test(k) && matches(pixels[k]); };
  // The first pixel of px..end − 1 in the row starting at `base` that is not open, or end.
  const auto skipOpen = [&](std::size_t base, std::int32_t px, std::int32_t end) {
    while (px < end) {
      const std::size_t k = base + static_cast<std::size_t>(px);
      if (startMatches && px + 8 <= end && visited.Eight(k) == 0 && EightAre(pixels + k, start)) {
        px += 8;
        continue;
      }
      if (!open(k)) {
        return px;
      }
      ++px;
    }
    return end;
  };
  // The first pixel of px..end − 1 in that row that is open, or end.
  const auto skipClosed = [&](std::size_t base, std::int32_t px, std::int32_t end) {
    while (px < end) {
      const std::size_t k = base + static_cast<std::size_t>(px);
      if (px + 8 <= end &&
          (visited.Eight(k) == 0xFF || (anyOutside && EightAre(pixels + k, outside)))) {
        px += 8;
        continue;
      }
      if (open(k)) {
        return px;
      }
      ++px;
    }
    return end;
  };
  std::vector<std::pair<std::int32_t, std::int32_t>> seeds{{x, y}};
  while (!seeds.empty()) {
    const auto [sx, sy] = seeds.back();
    seeds.pop_back();
    const std::size_t base = index(0, sy);
    if (visited.Test(base + static_cast<std::size_t>(sx))) {
      continue;
    }
    std::int32_t first = sx;
    while (first > 0) {
      // Leftwards by 8 where all are unvisited start colours, else a pixel at a time.
      const std::size_t k = base + static_cast<std::size_t>(first) - 8;
      if (startMatches && first >= 8 && visited.Eight(k) == 0 && EightAre(pixels + k, start)) {
        first -= 8;
        continue;
      }
      if (!open(base + static_cast<std::size_t>(first) - 1)) {
        break;
      }
      --first;
    }
    const std::int32_t last = skipOpen(base, sx + 1, w) - 1;
    visited.Mark(base + static_cast<std::size_t>(first), base + static_cast<std::size_t>(last));
    span(first, last, sy);
    // A seed at the start of each run of open pixels beside the span, the row above first.
    for (const std::int32_t ny : {sy - 1, sy + 1}) {
      if (ny < 0 || ny >= h) {
        continue;
      }
      const std::size_t nbase = index(0, ny);
      std::int32_t px = first;
      while (px <= last) {
        px = skipClosed(nbase, px, last + 1);
        if (px > last) {
          break;
        }
        seeds.emplace_back(px, ny);
        px = skipOpen(nbase, px + 1, last + 1);
      }
    }
  }
}

TRect32 FloodFill(TBitmap32& bm, std::int32_t x, std::int32_t y, std::int32_t tolerance,
                  bool coloronly, const TDrawSettings& s) {
  TRect32 box = kNoRect32;
  bool any = false;
  FloodRegion(bm, x, y, tolerance, coloronly,
              [&](std::int32_t first, std::int32_t last, std::int32_t row) {
                // FillRect puts a pixel by the rule of BlendPixel, with the mode chosen once.
                bm.FillRect(first, row, last - first + 1, 1, s.penColor, s.blendMode);
                box = any ? TRect32{std::min(box.Left, first), std::min(box.Top, row),
                                    std::max(box.Right, last), std::max(box.Bottom, row)}
                          : TRect32{first, row, last, row};
                any = true;
              });
  return box;
}

}  // namespace imaging
