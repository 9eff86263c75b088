/*
 * Checks CPath, a list of points with x, y and speed that is turned into a polyline (IntPoints)
 * whose entries also carry a running length l, and is then sampled by a fraction of that length.
 * PathOf builds a path through the setters and AddPoint. The cases compare the polyline, the
 * interpolated position and speed, and the effect of each edit and transformation on both the
 * stored points and the polyline. They also check the stored record in its editor and executable
 * forms. The last test feeds malformed records to LoadFromStream and checks which are refused,
 * which are clamped and which throw.
 */
#include "model/Path_Class.h"

#include "model/Support_Stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace model {
namespace {

// One stored or expected point; the helpers below compare x, y and speed field by field against
// what CPath returns.
struct XYS {
  double x;
  double y;
  double speed;
};

// Kind, closed and precision are set before any point is added, so every AddPoint sees the final
// settings; the precision default of 4 matches what a fresh CPath reports.
CPath PathOf(const std::vector<XYS>& points, std::int32_t kind, bool closed,
             std::int32_t precision = 4) {
  CPath path;
  path.SetKind(kind);
  path.SetClosed(closed);
  path.SetPrecision(precision);
  for (const XYS& p : points) {
    path.AddPoint(p.x, p.y, p.speed);
  }
  return path;
}

// Compares the polyline exactly, so it suits only cases whose values are exact in binary, such as
// straight corners and the halving subdivisions below.
void ExpectPolyline(const CPath& path, const std::vector<XYS>& expected) {
  ASSERT_EQ(path.IntPoints().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_DOUBLE_EQ(path.IntPoints()[i].x, expected[i].x) << "point " << i;
    EXPECT_DOUBLE_EQ(path.IntPoints()[i].y, expected[i].y) << "point " << i;
    EXPECT_DOUBLE_EQ(path.IntPoints()[i].speed, expected[i].speed) << "point " << i;
  }
}

// Compares the stored points rather than the polyline; x and y get a 1e-9 tolerance because
// rotation goes through trigonometry, while speed passes through every case here unchanged and
// must match exactly.
void ExpectPoints(const CPath& path, const std::vector<XYS>& expected) {
  ASSERT_EQ(path.Count(), static_cast<int>(expected.size()));
  for (int i = 0; i < path.Count(); ++i) {
    EXPECT_NEAR(path.Point(i).x, expected[static_cast<std::size_t>(i)].x, 1e-9) << "point " << i;
    EXPECT_NEAR(path.Point(i).y, expected[static_cast<std::size_t>(i)].y, 1e-9) << "point " << i;
    EXPECT_DOUBLE_EQ(path.Point(i).speed, expected[static_cast<std::size_t>(i)].speed)
        << "point " << i;
  }
}

TEST(PathTest, PathsWithoutPolylineEvaluateToTheOriginAtNormalSpeed) {
  struct Case {
    const char* name;
    std::int32_t kind;
    bool closed;
    std::int32_t precision;
  };
  // Both kinds, open and closed, and two precisions: with no points there is no polyline, and
  // GetPosition reports (0, 0) at speed 100 for any fraction.
  for (const Case& c : {Case{"straight closed", CPath::kStraight, true, 4},
                        Case{"straight open", CPath::kStraight, false, 4},
                        Case{"smooth closed", CPath::kSmooth, true, 4},
                        Case{"smooth open", CPath::kSmooth, false, 8}}) {
    SCOPED_TRACE(c.name);
    const CPath path = PathOf({}, c.kind, c.closed, c.precision);
    EXPECT_TRUE(path.IntPoints().empty());
    EXPECT_EQ(path.PathLength(), 0);
    // Starting at -1 shows that GetPosition writes all three outputs even when there is nothing to
    // sample.
    double x = -1, y = -1, sp = -1;
    path.GetPosition(0.5, x, y, sp);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(sp, 100);
  }
  // Smoothing without depth adds no points, so a closed smooth path has nothing to close.
  const CPath flat = PathOf({{0, 0, 100}, {100, 0, 100}, {0, 100, 100}}, CPath::kSmooth, true, 0);
  EXPECT_TRUE(flat.IntPoints().empty());
  EXPECT_EQ(flat.Speed(0.3), 100);
}

TEST(PathTest, ClosedStraightPathIsEvaluatedAlongItsLength) {
  // Three corners become four polyline points because a closed straight path repeats its first
  // point at the end.
  const CPath path = PathOf({{0, 0, 100}, {100, 0, 200}, {100, 100, 50}}, CPath::kStraight, true);
  ExpectPolyline(path, {{0, 0, 100}, {100, 0, 200}, {100, 100, 50}, {0, 0, 100}});
  // Legs of 100, 100 and 100·√2 give 341.42 in all, and the third polyline point lies 200 along.
  EXPECT_NEAR(path.PathLength(), 200 + 100 * std::sqrt(2.0), 1e-9);
  EXPECT_NEAR(path.IntPoints()[2].l, 200, 1e-12);

  double x = 0, y = 0, sp = 0;
  // Half the length is 170.71, which is 70.71 into the second leg from (100, 0) to (100, 100), so
  // t = 0.7071 and speed = 200 + 0.7071·(50 − 200) ≈ 93.9.
  path.GetPosition(0.5, x, y, sp);
  const double t = (path.PathLength() / 2 - 100) / 100;
  EXPECT_DOUBLE_EQ(x, 100);
  EXPECT_NEAR(y, 70.71067811865476, 1e-9);
  EXPECT_DOUBLE_EQ(sp, 200 + t * (50 - 200));

  // Positions outside 0..1 are clamped to the ends.
  EXPECT_EQ(path.XPosition(-3), 0);
  EXPECT_EQ(path.Speed(-3), 100);
  EXPECT_EQ(path.YPosition(7), 0);
  EXPECT_EQ(path.Speed(7), 100);
  // The fraction 100/341.42 lands exactly on the end of the first leg and must give that corner's
  // x, not a neighbour's.
  EXPECT_EQ(path.XPosition(100.0 / path.PathLength()), 100) << "exactly at a corner";
}

TEST(PathTest, OpenPathsOfOneOrTwoPoints) {
  // A single point on an open path still yields two polyline points, so there is a segment to
  // sample even though its length is zero.
  const CPath one = PathOf({{5, 6, 70}}, CPath::kSmooth, false);
  ExpectPolyline(one, {{5, 6, 70}, {5, 6, 70}});
  EXPECT_EQ(one.XPosition(0.5), 5) << "zero length gives the first point";
  EXPECT_EQ(one.Speed(0.5), 70);

  // Two points leave no corner to round, so the smooth path is the straight segment: a quarter
  // gives x = 2.5 and speed 100 + 0.25·200 = 150.
  const CPath two = PathOf({{0, 0, 100}, {10, 0, 300}}, CPath::kSmooth, false);
  ExpectPolyline(two, {{0, 0, 100}, {10, 0, 300}});
  EXPECT_DOUBLE_EQ(two.XPosition(0.25), 2.5);
  EXPECT_DOUBLE_EQ(two.Speed(0.25), 150);
}

TEST(PathTest, SmoothingSubdividesTowardsTheSegmentEnds) {
  // The expected points fit a curve from the leg midpoint (50, 0) to (100, 50) with the corner as
  // its control point. At t = 0.5, x = 0.25·50 + 0.5·100 + 0.25·100 = 87.5 and y = 0.25·50 = 12.5.
  // Speed = 0.25·150 + 0.5·200 + 0.25·150 = 175, with the end speeds being the averages at the leg
  // midpoints.
  const std::vector<XYS> corner{{0, 0, 100}, {100, 0, 200}, {100, 100, 100}};
  // The one segment runs from (50, 0) to (100, 50) around (100, 0); its ends are not added.
  ExpectPolyline(PathOf(corner, CPath::kSmooth, false, 1),
                 {{0, 0, 100}, {87.5, 12.5, 175}, {100, 100, 100}});
  // Depth 2 gives 2² − 1 = 3 points at t = 0.25, 0.5 and 0.75; at t = 0.25, x = 0.5625·50 +
  // 0.375·100 + 0.0625·100 = 71.875 and speed = 0.5625·150 + 0.375·200 + 0.0625·150 = 168.75.
  ExpectPolyline(PathOf(corner, CPath::kSmooth, false, 2), {{0, 0, 100},
                                                            {71.875, 3.125, 168.75},
                                                            {87.5, 12.5, 175},
                                                            {96.875, 28.125, 168.75},
                                                            {100, 100, 100}});
  // Legs of 4 pixels or less are not split further, whatever the precision.
  ExpectPolyline(PathOf({{0, 0, 100}, {8, 0, 100}, {8, 8, 100}}, CPath::kSmooth, false, 8),
                 {{0, 0, 100}, {7, 1, 100}, {8, 8, 100}});
}

TEST(PathTest, ClosedSmoothPathGoesRoundEveryCornerAndReturns) {
  // The square's sides are 40000 long, far above the short-leg limit, so no corner's subdivision
  // is cut short at precision 8.
  const CPath path = PathOf({{0, 0, 100}, {40000, 0, 100}, {40000, 40000, 100}, {0, 40000, 100}},
                            CPath::kSmooth, true, 8);
  // Each of the four corners is split to full depth: 2^8 - 1 points, then the first again.
  ASSERT_EQ(path.IntPoints().size(), 4u * 255u + 1u);
  EXPECT_EQ(path.IntPoints().front().x, path.IntPoints().back().x);
  EXPECT_EQ(path.IntPoints().front().y, path.IntPoints().back().y);
  // The first segment is the corner at (40000, 0) from (20000, 0) to (40000, 20000); its
  // middle point is (35000, 5000).
  EXPECT_NEAR(path.IntPoints().front().x, 20000, 200);
  EXPECT_NEAR(path.IntPoints().front().y, 0, 200);
  EXPECT_DOUBLE_EQ(path.IntPoints()[127].x, 35000);
  EXPECT_DOUBLE_EQ(path.IntPoints()[127].y, 5000);
  EXPECT_NEAR(path.IntPoints()[254].x, 40000, 200);
  EXPECT_NEAR(path.IntPoints()[254].y, 20000, 200);
  // The running length l must never decrease, and the last entry holds the whole path length.
  for (std::size_t i = 1; i < path.IntPoints().size(); ++i) {
    ASSERT_GE(path.IntPoints()[i].l, path.IntPoints()[i - 1].l);
  }
  EXPECT_EQ(path.PathLength(), path.IntPoints().back().l);
}

TEST(PathTest, SettersKeepKindAndPrecisionInRange) {
  // Defaults of a fresh path: straight, closed, precision 4, BackRoom −1 and both snaps 16.
  CPath path;
  EXPECT_EQ(path.Kind(), CPath::kStraight);
  EXPECT_TRUE(path.Closed());
  EXPECT_EQ(path.Precision(), 4);
  EXPECT_EQ(path.BackRoom(), -1);
  EXPECT_EQ(path.HSnap(), 16);
  EXPECT_EQ(path.VSnap(), 16);
  // Precision is clamped to 0..8, so 12 becomes 8 and −3 becomes 0.
  path.SetPrecision(12);
  EXPECT_EQ(path.Precision(), 8);
  path.SetPrecision(-3);
  EXPECT_EQ(path.Precision(), 0);
  // Kind 1 is smooth; an unknown kind such as 5 falls back to straight rather than being kept.
  path.SetKind(1);
  EXPECT_EQ(path.Kind(), CPath::kSmooth);
  path.SetKind(5);
  EXPECT_EQ(path.Kind(), CPath::kStraight);
}

TEST(PathTest, PointEditsAndTransformationsRebuildThePolyline) {
  // Centre of this path's box: (50, 25).
  const std::vector<XYS> start{{0, 0, 100}, {100, 0, 50}, {100, 50, 10}};
  struct Case {
    const char* name;
    std::function<void(CPath&)> change;
    std::vector<XYS> points;
  };
  // Rotate, Mirror, Flip and Scale work about the box centre. Rotating by 90 takes (0, 0), which
  // is (−50, −25) from the centre, to (−25, 50) from it, that is (25, 75); scaling by (2, 0.5)
  // takes it to (−50, 12.5). InsertPoint accepts indices 0 through Count, and out-of-range
  // inserts, changes and deletes leave the path as it was. Appending a path to itself doubles its
  // points once, in order.
  const std::vector<Case> cases{
      {"shift", [](CPath& p) { p.Shift(10, -5); }, {{10, -5, 100}, {110, -5, 50}, {110, 45, 10}}},
      {"mirror", [](CPath& p) { p.Mirror(); }, {{100, 0, 100}, {0, 0, 50}, {0, 50, 10}}},
      {"flip", [](CPath& p) { p.Flip(); }, {{0, 50, 100}, {100, 50, 50}, {100, 0, 10}}},
      {"rotate 90", [](CPath& p) { p.Rotate(90); }, {{25, 75, 100}, {25, -25, 50}, {75, -25, 10}}},
      {"rotate 360", [](CPath& p) { p.Rotate(360); }, start},
      {"scale",
       [](CPath& p) { p.Scale(2, 0.5); },
       {{-50, 12.5, 100}, {150, 12.5, 50}, {150, 37.5, 10}}},
      {"reverse", [](CPath& p) { p.Reverse(); }, {{100, 50, 10}, {100, 0, 50}, {0, 0, 100}}},
      {"insert first",
       [](CPath& p) { p.InsertPoint(0, 7, 8, 9); },
       {{7, 8, 9}, {0, 0, 100}, {100, 0, 50}, {100, 50, 10}}},
      {"insert at the end",
       [](CPath& p) { p.InsertPoint(3, 7, 8, 9); },
       {{0, 0, 100}, {100, 0, 50}, {100, 50, 10}, {7, 8, 9}}},
      {"insert past the end", [](CPath& p) { p.InsertPoint(4, 7, 8, 9); }, start},
      {"insert before the start", [](CPath& p) { p.InsertPoint(-1, 7, 8, 9); }, start},
      {"change",
       [](CPath& p) { p.ChangePoint(1, 7, 8, 9); },
       {{0, 0, 100}, {7, 8, 9}, {100, 50, 10}}},
      {"change outside", [](CPath& p) { p.ChangePoint(3, 7, 8, 9); }, start},
      {"delete", [](CPath& p) { p.DeletePoint(0); }, {{100, 0, 50}, {100, 50, 10}}},
      {"delete outside", [](CPath& p) { p.DeletePoint(-1); }, start},
      {"append itself",
       [](CPath& p) { p.Append(p); },
       {{0, 0, 100}, {100, 0, 50}, {100, 50, 10}, {0, 0, 100}, {100, 0, 50}, {100, 50, 10}}},
      {"clear points", [](CPath& p) { p.ClearPoints(); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPath path = PathOf(start, CPath::kStraight, true);
    // Each change must also rebuild the polyline, which the comparison below checks against the
    // expected points.
    c.change(path);
    ExpectPoints(path, c.points);
    // A closed straight polyline is the points and the first again.
    std::vector<XYS> polyline = c.points;
    // An emptied path has no polyline at all, so the first point is repeated only when there is
    // one.
    if (!polyline.empty()) {
      polyline.push_back(polyline.front());
    }
    ASSERT_EQ(path.IntPoints().size(), polyline.size());
    for (std::size_t i = 0; i < polyline.size(); ++i) {
      EXPECT_NEAR(path.IntPoints()[i].x, polyline[i].x, 1e-9);
      EXPECT_NEAR(path.IntPoints()[i].y, polyline[i].y, 1e-9);
    }
  }
}

TEST(PathTest, CentreAndPointAccess) {
  double cx = -1, cy = -1;
  // An empty path reports (0, 0) as its centre.
  CPath().Center(cx, cy);
  EXPECT_EQ(cx, 0);
  EXPECT_EQ(cy, 0);
  // The centre is the middle of the bounding box: x from −10 to 30 gives 10, and y from −6 to 4
  // gives −1.
  const CPath path = PathOf({{-10, 4, 100}, {30, -6, 100}, {0, 0, 100}}, CPath::kStraight, false);
  path.Center(cx, cy);
  EXPECT_EQ(cx, 10);
  EXPECT_EQ(cy, -1);
  // A Point index outside 0..Count−1 returns (0, 0) with speed 1, not the speed 100 that an empty
  // path's sample gives.
  for (const int outside : {-1, 3}) {
    EXPECT_EQ(path.Point(outside).x, 0);
    EXPECT_EQ(path.Point(outside).y, 0);
    EXPECT_EQ(path.Point(outside).speed, 1);
  }
}

TEST(PathTest, ClearAndAssign) {
  CPath source = PathOf({{1, 2, 3}, {4, 5, 6}}, CPath::kSmooth, false, 6);
  // Non-default editor values, so the byte comparison shows that Assign copies them too.
  source.SetBackRoom(3);
  source.SetHSnap(8);
  source.SetVSnap(9);

  CPath copy;
  copy.Assign(source);
  // Equal saved bytes stand for equality of every stored field.
  CStream a, b;
  source.SaveToStream(a, false);
  copy.SaveToStream(b, false);
  EXPECT_EQ(a.Bytes(), b.Bytes());
  EXPECT_EQ(copy.IntPoints().size(), source.IntPoints().size());

  // Clear returns the path to the state of a fresh CPath, editor values included.
  copy.Clear();
  CStream fresh, cleared;
  CPath().SaveToStream(fresh, false);
  copy.SaveToStream(cleared, false);
  EXPECT_EQ(cleared.Bytes(), fresh.Bytes());
  EXPECT_TRUE(copy.IntPoints().empty());
}

// Runs write on a new stream and rewinds it, so the result can be compared as bytes or read
// straight away.
CStream Stored(const std::function<void(CStream&)>& write) {
  CStream str;
  write(str);
  str.SetPosition(0);
  return str;
}

TEST(PathTest, RecordRoundTripAndExecutableForm) {
  CPath path = PathOf({{1.5, -2, 100}, {3, 4, 250}}, CPath::kSmooth, false, 3);
  path.SetBackRoom(2);
  path.SetHSnap(10);
  path.SetVSnap(20);

  // Record layout: version 530, kind, closed, precision, BackRoom, HSnap, VSnap, point count, then
  // x, y and speed of each point.
  const CStream expected = Stored([](CStream& s) {
    s.WriteInteger(530);
    s.WriteInteger(1);
    s.WriteBoolean(false);
    s.WriteInteger(3);
    s.WriteInteger(2);
    s.WriteInteger(10);
    s.WriteInteger(20);
    s.WriteInteger(2);
    for (const double v : {1.5, -2.0, 100.0, 3.0, 4.0, 250.0}) {
      s.WriteReal(v);
    }
  });
  CStream written;
  ASSERT_TRUE(path.SaveToStream(written, false));
  EXPECT_EQ(written.Bytes(), expected.Bytes());

  // The executable form drops BackRoom, HSnap and VSnap, so the 2 after the precision is the point
  // count.
  const CStream expectedExe = Stored([](CStream& s) {
    s.WriteInteger(530);
    s.WriteInteger(1);
    s.WriteBoolean(false);
    s.WriteInteger(3);
    s.WriteInteger(2);
    for (const double v : {1.5, -2.0, 100.0, 3.0, 4.0, 250.0}) {
      s.WriteReal(v);
    }
  });
  CStream exe;
  ASSERT_TRUE(path.SaveToStream(exe, true));
  EXPECT_EQ(exe.Bytes(), expectedExe.Bytes());

  // Reading back and saving again must give the same bytes, and the polyline must be rebuilt by
  // the read.
  written.SetPosition(0);
  CPath read;
  ASSERT_TRUE(read.LoadFromStream(written));
  CStream again;
  read.SaveToStream(again, false);
  EXPECT_EQ(again.Bytes(), expected.Bytes());
  EXPECT_EQ(read.IntPoints().size(), path.IntPoints().size()) << "rebuilt after reading";
}

TEST(PathTest, Version420StoresClosedAsTwoAndNoEditorValues) {
  // Version 420 stores closed as an integer where only 2 means closed. It has no editor values, so
  // loading resets BackRoom to −1 and both snaps to 16, even though BackRoom was set to 4
  // beforehand.
  for (const auto& [stored, closed] : {std::pair{1, false}, {2, true}, {0, false}}) {
    SCOPED_TRACE(stored);
    CStream str = Stored([stored = stored](CStream& s) {
      s.WriteInteger(420);
      s.WriteInteger(0);
      s.WriteInteger(stored);
      s.WriteInteger(5);
      s.WriteInteger(1);
      for (const double v : {7.0, 8.0, 90.0}) {
        s.WriteReal(v);
      }
    });
    CPath path;
    path.SetBackRoom(4);
    ASSERT_TRUE(path.LoadFromStream(str));
    EXPECT_EQ(path.Closed(), closed);
    EXPECT_EQ(path.Precision(), 5);
    EXPECT_EQ(path.BackRoom(), -1);
    EXPECT_EQ(path.HSnap(), 16);
    EXPECT_EQ(path.VSnap(), 16);
    ExpectPoints(path, {{7, 8, 90}});
    // Every byte of the old record is consumed.
    EXPECT_EQ(str.Remaining(), 0u);
  }
}

TEST(PathTest, HostileRecordsFailOrAreTamed) {
  // A version-530 header without a point count; each case appends the count and points itself.
  const auto header = [](CStream& s, std::int32_t version, std::int32_t kind,
                         std::int32_t precision) {
    s.WriteInteger(version);
    s.WriteInteger(kind);
    s.WriteBoolean(true);
    s.WriteInteger(precision);
    s.WriteInteger(-1);
    s.WriteInteger(16);
    s.WriteInteger(16);
  };
  // Only 420 and 530 are accepted, and their neighbours on both sides are refused.
  for (const std::int32_t version : {0, 419, 421, 529, 531}) {
    CStream str = Stored([&](CStream& s) { header(s, version, 0, 4); });
    CPath path;
    EXPECT_FALSE(path.LoadFromStream(str)) << version;
  }
  // Each count, from a negative one to the largest int, asks for more points than the three reals
  // supply, and each load is refused.
  for (const std::int32_t count : {-1, std::numeric_limits<std::int32_t>::max(), 2}) {
    CStream str = Stored([&](CStream& s) {
      header(s, 530, 0, 4);
      s.WriteInteger(count);
      s.WriteReal(1);
      s.WriteReal(2);
      s.WriteReal(3);
    });
    CPath path;
    EXPECT_FALSE(path.LoadFromStream(str)) << "count " << count << " beyond the data";
  }

  // A stored precision far beyond 8 would ask for 2^depth points per segment.
  CStream str = Stored([&](CStream& s) {
    // While reading, kind 77 falls back to straight and the precision is clamped to 8.
    header(s, 530, 77, std::numeric_limits<std::int32_t>::max());
    s.WriteInteger(0);
  });
  CPath tamed;
  ASSERT_TRUE(tamed.LoadFromStream(str));
  EXPECT_EQ(tamed.Kind(), CPath::kStraight);
  EXPECT_EQ(tamed.Precision(), 8);
  str = Stored([&](CStream& s) {
    // 1 << 30 is clamped to 8 too, so the three-point closed smooth path gets 3·255 + 1 polyline
    // points.
    header(s, 530, 1, 1 << 30);
    s.WriteInteger(3);
    for (const double v : {0.0, 0.0, 100.0, 1e5, 0.0, 100.0, 1e5, 1e5, 100.0}) {
      s.WriteReal(v);
    }
  });
  ASSERT_TRUE(tamed.LoadFromStream(str));
  EXPECT_EQ(tamed.IntPoints().size(), 3u * 255u + 1u);

  // Many far-apart points: the polyline is made a level coarser instead of taking gigabytes,
  // and the stored points stay as they are.
  constexpr int kMany = 17000;
  str = Stored([&](CStream& s) {
    header(s, 530, 1, 8);
    s.WriteInteger(kMany);
    for (int i = 0; i < kMany; ++i) {
      s.WriteReal(i % 2 == 0 ? 0.0 : 1e5);
      s.WriteReal(i * 1e3);
      s.WriteReal(100.0);
    }
  });
  ASSERT_TRUE(tamed.LoadFromStream(str));
  EXPECT_EQ(tamed.Count(), kMany);
  EXPECT_EQ(tamed.Precision(), 8);
  // Depth 7 gives 2^7 − 1 = 127 points per corner, one level below the stored precision of 8.
  EXPECT_EQ(tamed.IntPoints().size(), std::size_t{kMany} * 127u + 1u);

  CStream truncated = Stored([&](CStream& s) { header(s, 530, 0, 4); });
  // Cutting two bytes from the header makes the read run out; this surfaces as a StreamError
  // exception, not as a false return.
  truncated.SetSize(truncated.Size() - 2);
  EXPECT_THROW(tamed.LoadFromStream(truncated), StreamError);
}

}  // namespace
}  // namespace model
