/*
 * Keeps a path's control points and derives from them an interpolated polyline with cumulative
 * lengths along it. Every operation that changes the points, the kind, the closed flag or the
 * precision ends in Rebuild. Rebuild either joins the points with straight lines or builds a
 * smooth curve by recursive quadratic subdivision, then fills in the lengths. GetPosition maps a
 * fraction from 0 to 1 onto that polyline by distance. Loading clears the path first, validates
 * kind and precision, and refuses a point count larger than the data left. Saving always uses
 * version 530, and the executable form leaves out the back room and the snaps.
 */
#include "model/Path_Class.h"

#include "model/Support_Stream.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace model {

namespace {

constexpr std::int32_t kVersion = 530;
constexpr std::int32_t kOldVersion = 420;
// Version 420 stores closed as an Integer, 2 meaning closed.
constexpr std::int32_t kOldClosed = 2;
// Each stored point is three Reals (x, y and speed). This size bounds the point count by the bytes
// left in the stream.
constexpr std::size_t kPointBytes = 3 * 8;
// Subdivision stops at legs this short (squared): finer steps would not show.
constexpr double kFineEnough = 16;

// Any value other than kSmooth becomes kStraight, including negative or unknown values.
std::int32_t ValidKind(std::int32_t kind) {
  return kind == CPath::kSmooth ? CPath::kSmooth : CPath::kStraight;
}

std::int32_t ValidPrecision(std::int32_t precision) {
  return std::clamp(precision, 0, CPath::kMaxPrecision);
}

RWayPoint Midpoint(const RWayPoint& a, const RWayPoint& b) {
  return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.speed + b.speed) / 2};
}

double SquaredDistance(const RWayPoint& a, const RWayPoint& b) {
  return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

}  // namespace

void CPath::SetKind(std::int32_t kind) {
  i_kind = ValidKind(kind);
  Rebuild();
}

void CPath::SetClosed(bool closed) {
  i_closed = closed;
  Rebuild();
}

void CPath::SetPrecision(std::int32_t precision) {
  i_precision = ValidPrecision(precision);
  Rebuild();
}

// An out-of-range index gives a speed of 1, not the default 100 of RWayPoint.
RWayPoint CPath::Point(int ind) const {
  if (ind < 0 || ind >= Count()) {
    return {0, 0, 1};
  }
  return i_points[static_cast<std::size_t>(ind)];
}

// Assigning a default path resets the settings as well as the points, and leaves the polyline
// empty with zero length.
void CPath::Clear() {
  *this = CPath();
}

void CPath::ClearPoints() {
  i_points.clear();
  Rebuild();
}

void CPath::Assign(const CPath& path) {
  *this = path;
}

int CPath::AddPoint(double xx, double yy, double ss) {
  i_points.push_back({xx, yy, ss});
  Rebuild();
  return Count() - 1;
}

void CPath::InsertPoint(int ind, double xx, double yy, double ss) {
  if (ind < 0 || ind > Count()) {
    return;
  }
  i_points.insert(i_points.begin() + ind, {xx, yy, ss});
  Rebuild();
}

void CPath::ChangePoint(int ind, double xx, double yy, double ss) {
  if (ind < 0 || ind >= Count()) {
    return;
  }
  i_points[static_cast<std::size_t>(ind)] = {xx, yy, ss};
  Rebuild();
}

void CPath::DeletePoint(int ind) {
  if (ind < 0 || ind >= Count()) {
    return;
  }
  i_points.erase(i_points.begin() + ind);
  Rebuild();
}

void CPath::Append(const CPath& path) {
  // The points are copied first so that appending a path to itself does not insert from the vector
  // that is growing.
  const std::vector<RWayPoint> added = path.i_points;
  i_points.insert(i_points.end(), added.begin(), added.end());
  Rebuild();
}

void CPath::GetPosition(double ind, double& x, double& y, double& sp) const {
  x = 0;
  y = 0;
  sp = 100;
  if (i_intpoints.empty()) {
    return;
  }
  const RIntPoint* result = &i_intpoints.front();
  // With a single polyline point, or a polyline of zero length, the result is the first point
  // whatever the fraction is.
  if (i_intpoints.size() > 1 && i_length != 0) {
    ind = std::clamp(ind, 0.0, 1.0);
    if (ind == 1) {
      result = &i_intpoints.back();
    } else if (ind > 0) {
      const double d = i_length * ind;
      std::size_t i = 0;
      // The loop finds the last point whose length is at most d, stopping at the second-to-last so
      // that i + 1 stays valid. For example, with lengths 0, 5 and 10 and ind 0.7, d is 7, i is 1
      // and t is (7 - 5) / 5 = 0.4.
      while (i < i_intpoints.size() - 2 && i_intpoints[i + 1].l <= d) {
        ++i;
      }
      const RIntPoint& p = i_intpoints[i];
      const RIntPoint& q = i_intpoints[i + 1];
      // Consecutive points at the same length, such as duplicate points, would divide by zero, so
      // the segment's start is returned instead.
      if (q.l != p.l) {
        const double t = (d - p.l) / (q.l - p.l);
        x = p.x + t * (q.x - p.x);
        y = p.y + t * (q.y - p.y);
        sp = p.speed + t * (q.speed - p.speed);
        return;
      }
      result = &p;
    }
  }
  x = result->x;
  y = result->y;
  sp = result->speed;
}

double CPath::XPosition(double ind) const {
  double x = 0, y = 0, sp = 0;
  GetPosition(ind, x, y, sp);
  return x;
}

double CPath::YPosition(double ind) const {
  double x = 0, y = 0, sp = 0;
  GetPosition(ind, x, y, sp);
  return y;
}

double CPath::Speed(double ind) const {
  double x = 0, y = 0, sp = 0;
  GetPosition(ind, x, y, sp);
  return sp;
}

void CPath::Center(double& xx, double& yy) const {
  // For an empty path the bounds stay at ±1e8, and the centre comes out as (0, 0).
  double xmin = 1e8, xmax = -1e8, ymin = 1e8, ymax = -1e8;
  for (const RWayPoint& p : i_points) {
    xmin = std::min(xmin, p.x);
    xmax = std::max(xmax, p.x);
    ymin = std::min(ymin, p.y);
    ymax = std::max(ymax, p.y);
  }
  xx = (xmin + xmax) / 2;
  yy = (ymin + ymax) / 2;
}

void CPath::Reverse() {
  std::reverse(i_points.begin(), i_points.end());
  Rebuild();
}

void CPath::Mirror() {
  double cx = 0, cy = 0;
  Center(cx, cy);
  for (RWayPoint& p : i_points) {
    p.x = 2 * cx - p.x;
  }
  Rebuild();
}

void CPath::Flip() {
  double cx = 0, cy = 0;
  Center(cx, cy);
  for (RWayPoint& p : i_points) {
    p.y = 2 * cy - p.y;
  }
  Rebuild();
}

void CPath::Rotate(double angle) {
  double cx = 0, cy = 0;
  Center(cx, cy);
  // The angle is converted to radians. At 90 degrees, c is 0 and s is 1, so a point one unit right
  // of the centre moves to one unit above it (y - 1), matching the header's direction.
  const double a = angle * std::numbers::pi / 180;
  const double c = std::cos(a);
  const double s = std::sin(a);
  for (RWayPoint& p : i_points) {
    const double x = p.x - cx;
    const double y = p.y - cy;
    p.x = cx + c * x + s * y;
    p.y = cy + c * y - s * x;
  }
  Rebuild();
}

void CPath::Scale(double xscale, double yscale) {
  double cx = 0, cy = 0;
  Center(cx, cy);
  for (RWayPoint& p : i_points) {
    p.x = cx + (p.x - cx) * xscale;
    p.y = cy + (p.y - cy) * yscale;
  }
  Rebuild();
}

void CPath::Shift(double xtr, double ytr) {
  for (RWayPoint& p : i_points) {
    p.x += xtr;
    p.y += ytr;
  }
  Rebuild();
}

bool CPath::LoadFromStream(CStream& str) {
  // Clearing first means a failed load leaves a cleared path, and an older version's missing back
  // room and snaps keep a new path's values.
  Clear();
  const std::int32_t version = str.ReadInteger();
  return (version == kVersion || version == kOldVersion) && ReadBody(str, version, false);
}

bool CPath::LoadFromExeStream(CStream& str) {
  Clear();
  return str.ReadInteger() == kVersion && ReadBody(str, kVersion, true);
}

bool CPath::ReadBody(CStream& str, std::int32_t version, bool exemode) {
  i_kind = ValidKind(str.ReadInteger());
  if (version == kOldVersion) {
    // In version 420, only the value kOldClosed means closed; any other integer means open.
    i_closed = str.ReadInteger() == kOldClosed;
  } else {
    i_closed = str.ReadBoolean();
  }
  i_precision = ValidPrecision(str.ReadInteger());
  if (version == kVersion && !exemode) {
    i_backroom = str.ReadInteger();
    i_hsnap = str.ReadInteger();
    i_vsnap = str.ReadInteger();
  }
  const std::int32_t count = str.ReadInteger();
  // Checking the count before resizing keeps a corrupt count from allocating. For example, 100
  // bytes left allow at most 4 points.
  if (count < 0 || static_cast<std::size_t>(count) > str.Remaining() / kPointBytes) {
    return false;
  }
  i_points.resize(static_cast<std::size_t>(count));
  for (RWayPoint& p : i_points) {
    p.x = str.ReadReal();
    p.y = str.ReadReal();
    p.speed = str.ReadReal();
  }
  Rebuild();
  return true;
}

bool CPath::SaveToStream(CStream& str, bool exemode) {
  str.WriteInteger(kVersion);
  str.WriteInteger(i_kind);
  str.WriteBoolean(i_closed);
  str.WriteInteger(i_precision);
  if (!exemode) {
    str.WriteInteger(i_backroom);
    str.WriteInteger(i_hsnap);
    str.WriteInteger(i_vsnap);
  }
  // Every path is written, and the method always returns true.
  str.WriteInteger(Count());
  for (const RWayPoint& p : i_points) {
    str.WriteReal(p.x);
    str.WriteReal(p.y);
    str.WriteReal(p.speed);
  }
  return true;
}

std::unique_ptr<CRecord> CPath::Clone() const {
  return std::make_unique<CPath>(*this);
}

// Each polyline point's l is the running length. For example, points (0,0), (3,4) and (3,10) get l
// values 0, 5 and 11, and i_length becomes 11.
void CPath::Rebuild() {
  i_intpoints.clear();
  if (i_kind == kSmooth) {
    BuildSmooth();
  } else {
    BuildStraight();
  }
  i_length = 0;
  for (std::size_t i = 0; i < i_intpoints.size(); ++i) {
    if (i > 0) {
      const double dx = i_intpoints[i].x - i_intpoints[i - 1].x;
      const double dy = i_intpoints[i].y - i_intpoints[i - 1].y;
      i_length += std::sqrt(dx * dx + dy * dy);
    }
    i_intpoints[i].l = i_length;
  }
}

void CPath::BuildStraight() {
  for (const RWayPoint& p : i_points) {
    AddIntPoint(p.x, p.y, p.speed);
  }
  // A closed straight path repeats its first point, so the last leg returns to the start and
  // counts in the length.
  if (i_closed && !i_points.empty()) {
    const RWayPoint& first = i_points.front();
    AddIntPoint(first.x, first.y, first.speed);
  }
}

// Each segment k takes three consecutive control points a, b and c, and draws the quadratic from
// mid(a,b) to mid(b,c) with control point b. A closed path wraps by modulo and has n segments. An
// open path has n - 2 segments and adds its first and last points itself, so with one or two
// points it is just those ends.
void CPath::BuildSmooth() {
  const int n = Count();
  if (n == 0) {
    return;
  }
  if (!i_closed) {
    AddIntPoint(i_points.front().x, i_points.front().y, i_points.front().speed);
  }
  const int segments = i_closed ? n : n - 2;
  // Each segment may give 2^precision - 1 points. A stored path of a million far-apart points
  // would ask for gigabytes, so past a budget the whole polyline is made a level coarser at a
  // time; the stored points themselves are never touched.
  constexpr std::int64_t kMostPolylinePoints = std::int64_t{1} << 22;
  // Example: a million segments at precision 4 would need 15 million points. At depth 3 they need
  // 7 million, still over the 4,194,304 budget, so depth 2 is used, needing 3 million. The loop
  // never goes below depth 1.
  int depth = i_precision;
  while (depth > 1 &&
         std::int64_t{segments} * ((std::int64_t{1} << depth) - 1) > kMostPolylinePoints) {
    --depth;
  }
  for (int k = 0; k < segments; ++k) {
    const RWayPoint& pa = i_points[static_cast<std::size_t>(k % n)];
    const RWayPoint& pb = i_points[static_cast<std::size_t>((k + 1) % n)];
    const RWayPoint& pc = i_points[static_cast<std::size_t>((k + 2) % n)];
    Subdivide(depth, Midpoint(pb, pc), pb, Midpoint(pa, pb));
  }
  if (i_closed) {
    // At precision 0 the subdivision adds nothing, so a closed smooth path has no polyline at all
    // and nothing is repeated.
    if (!i_intpoints.empty()) {
      const RIntPoint first = i_intpoints.front();
      AddIntPoint(first.x, first.y, first.speed);
    }
  } else {
    AddIntPoint(i_points.back().x, i_points.back().y, i_points.back().speed);
  }
}

// The quadratic curve from c to a with control p; its points are added in order from c to a.
void CPath::Subdivide(int depth, const RWayPoint& a, const RWayPoint& p, const RWayPoint& c) {
  // m is the curve's point at parameter one half. The half nearer c is done first and the half
  // nearer a last, which keeps the points in order from c to a. Depth d gives at most 2^d - 1
  // points.
  if (depth == 0) {
    return;
  }
  const RWayPoint m{(a.x + 2 * p.x + c.x) / 4, (a.y + 2 * p.y + c.y) / 4,
                    (a.speed + 2 * p.speed + c.speed) / 4};
  // A half is skipped once its control leg is at most 4 units long, since kFineEnough is a squared
  // distance.
  if (SquaredDistance(p, c) > kFineEnough) {
    Subdivide(depth - 1, m, Midpoint(p, c), c);
  }
  AddIntPoint(m.x, m.y, m.speed);
  if (SquaredDistance(p, a) > kFineEnough) {
    Subdivide(depth - 1, a, Midpoint(p, a), m);
  }
}

// The length l is left at 0 here and filled in afterwards by Rebuild.
void CPath::AddIntPoint(double x, double y, double speed) {
  i_intpoints.push_back({x, y, speed, 0});
}

}  // namespace model
