#pragma once

#include "model/Support_Record.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace model {

// A control point; speed is relative, in percent (100 is normal).
struct RWayPoint {
  double x = 0;
  double y = 0;
  double speed = 100;
};

// A point of the interpolated polyline with its distance from the first one along the line.
struct RIntPoint {
  double x = 0;
  double y = 0;
  double speed = 100;
  double l = 0;
};

// A path: control points from which a polyline is derived, either the points joined by straight
// lines or a smooth curve through their midpoints. The polyline and its lengths are rebuilt by
// every operation that changes the points or how they are joined, so they always match.
class CPath final : public CRecord {
 public:
  enum Kind : std::int32_t { kStraight = 0, kSmooth = 1 };
  static constexpr std::int32_t kMaxPrecision = 8;

  CPath() = default;

  int Count() const { return static_cast<int>(i_points.size()); }
  std::int32_t Kind() const { return i_kind; }
  // Anything but the two kinds stores straight lines.
  void SetKind(std::int32_t kind);
  bool Closed() const { return i_closed; }
  void SetClosed(bool closed);
  std::int32_t Precision() const { return i_precision; }
  // Clamped to 0..kMaxPrecision: each level can double the points of a smooth segment.
  void SetPrecision(std::int32_t precision);
  double PathLength() const { return i_length; }
  std::int32_t BackRoom() const { return i_backroom; }
  void SetBackRoom(std::int32_t room) { i_backroom = room; }
  std::int32_t HSnap() const { return i_hsnap; }
  void SetHSnap(std::int32_t snap) { i_hsnap = snap; }
  std::int32_t VSnap() const { return i_vsnap; }
  void SetVSnap(std::int32_t snap) { i_vsnap = snap; }

  const std::vector<RWayPoint>& Points() const { return i_points; }
  // The point, or (0, 0, 1) for an index outside the list.
  RWayPoint Point(int ind) const;
  const std::vector<RIntPoint>& IntPoints() const { return i_intpoints; }

  // Back to a new path's values.
  void Clear() override;
  // Removes the points only; what the path editor's "clear" does, keeping the path's settings.
  void ClearPoints();
  void Assign(const CPath& path);

  // Returns the new point's index.
  int AddPoint(double xx, double yy, double ss);
  // Before `ind`, 0 <= ind <= Count(); any other index changes nothing.
  void InsertPoint(int ind, double xx, double yy, double ss);
  // Out-of-range indices change nothing.
  void ChangePoint(int ind, double xx, double yy, double ss);
  void DeletePoint(int ind);
  // Appends all points of `path`, which may be this path.
  void Append(const CPath& path);

  // The path at relative position `ind` (0 the start, 1 the end, clamped), found by the length
  // along the polyline. Without a polyline: 0, 0 and speed 100.
  void GetPosition(double ind, double& x, double& y, double& sp) const;
  double XPosition(double ind) const;
  double YPosition(double ind) const;
  double Speed(double ind) const;

  // The centre of the control points' bounding box; 0, 0 for an empty path.
  void Center(double& xx, double& yy) const;
  void Reverse();
  // Mirror: x about the centre; Flip: y about the centre.
  void Mirror();
  void Flip();
  // About the centre, by `angle` degrees (positive turns from x towards -y).
  void Rotate(double angle);
  // About the centre, by factors.
  void Scale(double xscale, double yscale);
  void Shift(double xtr, double ytr);

  // Versions 530 and 420. Kind and precision are clamped as their setters do, so a stored
  // precision cannot make the rebuild explode; a point count larger than the data is refused.
  bool LoadFromStream(CStream& str) override;
  // Version 530; the executable form leaves out the back room and the snaps.
  bool SaveToStream(CStream& str, bool exemode) override;
  bool LoadFromExeStream(CStream& str) override;
  std::unique_ptr<CRecord> Clone() const override;

 private:
  // What follows the version; the executable form has no back room and snaps.
  bool ReadBody(CStream& str, std::int32_t version, bool exemode);
  void Rebuild();
  void BuildStraight();
  void BuildSmooth();
  void Subdivide(int depth, const RWayPoint& a, const RWayPoint& p, const RWayPoint& c);
  void AddIntPoint(double x, double y, double speed);

  std::vector<RWayPoint> i_points;
  std::int32_t i_kind = kStraight;
  bool i_closed = true;
  std::int32_t i_precision = 4;
  std::vector<RIntPoint> i_intpoints;
  double i_length = 0;
  std::int32_t i_backroom = -1;
  std::int32_t i_hsnap = 16;
  std::int32_t i_vsnap = 16;
};

}  // namespace model
