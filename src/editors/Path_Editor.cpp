/*
 * Edits one path resource in place for a window that only forwards input and shows pictures.
 * Pointer events turn view pixels into room coordinates through the view offset, are snapped
 * unless Alt is held, and pick control points by distance. Every mutation follows the same order:
 * SaveUndo keeps the one-level undo state, the path changes, and Changed touches the resource.
 * Draw composes the view in layers: white, the room picture, the XOR grid, the sampled curve
 * clipped to the view and stamped pixel by pixel, then the control-point markers.
 */
#include "editors/Path_Editor.h"

#include "model/Project.h"
#include "model/Resource_List.h"
#include "model/Room_Class.h"
#include "platform/Platform_Ui.h"
#include "platform/Support_Round.h"

#include <QPainter>
#include <QPen>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <utility>

namespace editors {

namespace {

// A control point is near the pointer below this squared distance (10 pixels).
constexpr double kNearSquared = 100;
// Text of a point list entry up to the speed.
constexpr int kEntryWidth = 12;
// One step of the drawn curve per this many pixels of length.
constexpr double kPixelsPerStep = 4;
// Marker boxes reach this far from their point.
constexpr int kMarker = 4;
// Curve segments are cut to the view widened by this, so the wide pen's ends stay outside it
// while coordinates stay small whatever the path's extent.
constexpr double kClipMargin = 8;

// Throws invalid_argument when the index does not exist or GetAs gives null. The constructor binds
// m_path through this, so an editor never holds a reference to a missing path.
model::CPath& PathAt(const model::CResourceList& paths, int index) {
  auto* path = paths.Exists(index) ? paths.GetAs<model::CPath>(index) : nullptr;
  if (path == nullptr) {
    throw std::invalid_argument("the path editor needs an existing path");
  }
  return *path;
}

// Guards every rounding and clipping step against NaN or infinite coordinates.
bool Finite(const QPointF& p) {
  return std::isfinite(p.x()) && std::isfinite(p.y());
}

// Cuts the segment a-b to `r` (Liang-Barsky). False when nothing of it lies inside; otherwise
// the parameters of the part inside, 0 <= t0 <= t1 <= 1.
bool Clip(const QPointF& a, const QPointF& b, const QRectF& r, double& t0, double& t1) {
  // Entering edges (p < 0) raise t0 and leaving edges lower t1. For example, a=(-10,5), b=(10,5)
  // and r=(0,0)-(20,20) give p={-20,20,0,0} and q={-10,30,5,15}. The first edge sets t0=0.5, the
  // second gives 1.5 so t1 stays 1, and both parallel edges have q >= 0, so the part inside starts
  // at x=0.
  t0 = 0;
  t1 = 1;
  const double dx = b.x() - a.x();
  const double dy = b.y() - a.y();
  const double p[] = {-dx, dx, -dy, dy};
  const double q[] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
  for (int i = 0; i < 4; ++i) {
    // A segment parallel to an edge lies wholly outside it when q is negative.
    if (p[i] == 0) {
      if (q[i] < 0) {
        return false;
      }
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
    if (t0 > t1) {
      return false;
    }
  }
  return true;
}

QPoint Rounded(const QPointF& p) {
  return {platform::Round(p.x()), platform::Round(p.y())};
}

// The curve as runs of view pixels: a run ends where the curve leaves the widened view or meets
// a point that is not finite.
std::vector<QPolygon> CurveRuns(const std::vector<QPointF>& positions, QPointF offset, QSize view) {
  std::vector<QPolygon> runs;
  // The clip rectangle is the view widened by kClipMargin on every side.
  const QRectF area(-kClipMargin, -kClipMargin, view.width() + 2 * kClipMargin,
                    view.height() + 2 * kClipMargin);
  QPolygon run;
  // Moves the current run into the result and leaves an empty one; empty runs are never stored, so
  // DrawRuns may use first().
  const auto flush = [&runs, &run] {
    if (!run.isEmpty()) {
      runs.push_back(std::exchange(run, QPolygon()));
    }
  };
  // With fewer than two positions there are no segments and no runs.
  for (std::size_t k = 1; k < positions.size(); ++k) {
    const QPointF a = positions[k - 1] - offset;
    const QPointF b = positions[k] - offset;
    double t0 = 0;
    double t1 = 1;
    // A segment whose ends or difference overflow, or that misses the area, is skipped and ends
    // the current run, so the curve is never drawn across the gap.
    if (!Finite(a) || !Finite(b) || !Finite(b - a) || !Clip(a, b, area, t0, t1)) {
      flush();
      continue;
    }
    // An unclipped end uses the point itself rather than a + (b - a) * 0, which could round
    // differently.
    const QPoint from = Rounded(t0 == 0 ? a : a + (b - a) * t0);
    const QPoint to = Rounded(t1 == 1 ? b : a + (b - a) * t1);
    // A new run starts when this segment does not begin at the pixel where the run ended, as when
    // the curve re-enters the area.
    if (run.isEmpty() || run.last() != from) {
      flush();
      run << from;
    }
    // Consecutive samples often round to the same pixel; that pixel is kept once.
    if (run.last() != to) {
      run << to;
    }
    // The segment was cut at its far end, so the curve leaves the area here; the next visible part
    // must start a new run.
    if (t1 < 1) {
      flush();
    }
  }
  flush();
  return runs;
}

// Stamps a square of 2 * radius + 1 pixels at every pixel of each run's lines (Bresenham, both
// ends included). Our own pixels rather than a wide QPainter pen: stroking tens of thousands of
// short segments with a 3-pixel pen costs several times the rest of a redraw.
void DrawRuns(QImage& bm, const std::vector<QPolygon>& runs, int radius, QRgb color) {
  // Writes 32-bit pixels straight into the image, so `bm` must have a 32-bit format; Draw makes it
  // Format_ARGB32.
  uchar* bits = bm.bits();
  const qsizetype stride = bm.bytesPerLine();
  const int w = bm.width();
  const int h = bm.height();
  // The square is clamped to the image, so points near or outside an edge only paint the part
  // inside.
  const auto stamp = [&](int x, int y) {
    for (int yy = std::max(y - radius, 0); yy <= std::min(y + radius, h - 1); ++yy) {
      auto* line = reinterpret_cast<QRgb*>(bits + yy * stride);
      for (int xx = std::max(x - radius, 0); xx <= std::min(x + radius, w - 1); ++xx) {
        line[xx] = color;
      }
    }
  };
  for (const QPolygon& run : runs) {
    // Only the run's first pixel is stamped here; the loop stamps each pixel after a step, and
    // each segment's start is the previous segment's end.
    stamp(run.first().x(), run.first().y());
    for (int i = 1; i < run.size(); ++i) {
      int x = run[i - 1].x();
      int y = run[i - 1].y();
      const int x1 = run[i].x();
      const int y1 = run[i].y();
      const int dx = std::abs(x1 - x);
      // Error-form Bresenham with dy negative. From (0,0) to (3,1): dx=3, dy=-1, error=2. The
      // steps visit (1,0), (2,1) and (3,1): x moves when twice >= dy, and y moves when twice <=
      // dx.
      const int dy = -std::abs(y1 - y);
      const int sx = x < x1 ? 1 : -1;
      const int sy = y < y1 ? 1 : -1;
      int error = dx + dy;
      while (x != x1 || y != y1) {
        const int twice = 2 * error;
        if (twice >= dy) {
          error += dy;
          x += sx;
        }
        if (twice <= dx) {
          error += dx;
          y += sy;
        }
        stamp(x, y);
      }
    }
  }
}

// The grid lines over the whole view: every multiple of the snaps, counted in room coordinates.
void XorGrid(QImage& bm, std::int64_t left, std::int64_t top, int hsnap, int vsnap) {
  // Snaps of 3 or less draw no lines in that direction.
  if (hsnap > 3) {
    // A non-negative remainder puts lines on multiples of the snap in room coordinates. With
    // left=-5 and hsnap=16, the first column is 5 (room x 0). With left=5 it is 11 (room x 16).
    for (std::int64_t x = ((-left) % hsnap + hsnap) % hsnap; x < bm.width(); x += hsnap) {
      XorColumn(bm, static_cast<int>(x), 0, bm.height() - 1);
    }
  }
  if (vsnap > 3) {
    for (std::int64_t y = ((-top) % vsnap + vsnap) % vsnap; y < bm.height(); y += vsnap) {
      XorRow(bm, static_cast<int>(y), 0, bm.width() - 1);
    }
  }
}

}  // namespace

// Members initialise in declaration order: m_path is bound, and may throw, before m_savepath
// copies it for RestoreSaved. A negative view size becomes zero.
CPathEditor::CPathEditor(model::CProject& project, int index, QSize view)
    : m_project(project),
      m_paths(project.paths),
      m_index(index),
      m_path(PathAt(project.paths, index)),
      m_savepath(m_path),
      m_savename(project.paths.NameOf(index)),
      m_view(view.expandedTo(QSize(0, 0))) {
  // Runs after every member is set, since it uses m_path and m_view.
  OpenView();
}

QString CPathEditor::Name() const {
  return m_paths.NameOf(m_index);
}

void CPathEditor::Rename(const QString& name) {
  // An unchanged name neither touches the resource nor marks the editor changed.
  if (name == Name()) {
    return;
  }
  m_paths.SetName(m_index, name);
  Changed();
}

void CPathEditor::RestoreSaved() {
  // Leaves the undo state and the changed flag as they are; the selection is cleared because the
  // restored points need not match it.
  m_path.Assign(m_savepath);
  m_paths.SetName(m_index, m_savename);
  m_selected = -1;
}

void CPathEditor::SaveUndo() {
  // Overwrites any earlier state: only the last change can be undone.
  m_undopath = m_path;
}

void CPathEditor::Changed() {
  m_paths.Touch(m_index);
  m_ischanged = true;
}

// Points.

QString CPathEditor::PointText(const model::RWayPoint& point) {
  // For example, (12.4, 7.6) with speed 100 gives "(12,8)" padded to 12 characters, then "sp:
  // 100". Longer coordinates are not cut, since leftJustified only pads.
  const QString place = QStringLiteral("(%1,%2) ")
                            .arg(platform::Round(point.x))
                            .arg(platform::Round(point.y))
                            .leftJustified(kEntryWidth, QLatin1Char(' '));
  return place + QStringLiteral("sp: ") + QString::number(platform::Round(point.speed));
}

QStringList CPathEditor::PointTexts() const {
  QStringList texts;
  texts.reserve(m_path.Count());
  for (const model::RWayPoint& point : m_path.Points()) {
    texts << PointText(point);
  }
  return texts;
}

void CPathEditor::Select(int index) {
  // Any out-of-range index, negative or too large, selects none.
  m_selected = index >= 0 && index < m_path.Count() ? index : -1;
}

bool CPathEditor::EditPoint(int x, int y, int speed) {
  if (m_selected < 0) {
    return false;
  }
  // Only the upper bound is applied; negative values and the speed pass unchanged.
  x = std::min(x, kMaxCoordinate);
  y = std::min(y, kMaxCoordinate);
  const model::RWayPoint point = m_path.Point(m_selected);
  // Compared with the rounded values the list shows, so confirming the displayed numbers is no
  // change.
  if (x == platform::Round(point.x) && y == platform::Round(point.y) &&
      speed == platform::Round(point.speed)) {
    return false;
  }
  SaveUndo();
  m_path.ChangePoint(m_selected, x, y, speed);
  Changed();
  return true;
}

void CPathEditor::AddPoint(int x, int y, int speed) {
  SaveUndo();
  m_selected = m_path.AddPoint(x, y, speed);
  Changed();
}

void CPathEditor::InsertPoint(int x, int y, int speed) {
  if (m_selected < 0) {
    return;
  }
  SaveUndo();
  // The selection keeps its index, which now holds the new point.
  m_path.InsertPoint(m_selected, x, y, speed);
  Changed();
}

void CPathEditor::DeletePoint() {
  if (m_selected < 0) {
    return;
  }
  SaveUndo();
  m_path.DeletePoint(m_selected);
  // Deleting the last point selects the new last one; emptying the path gives Count() - 1 = -1,
  // which selects none.
  Select(std::min(m_selected, m_path.Count() - 1));
  Changed();
}

void CPathEditor::SetKind(std::int32_t kind) {
  // An unchanged value takes no undo state, so an earlier undo stays available.
  if (kind != m_path.Kind()) {
    SaveUndo();
    m_path.SetKind(kind);
    Changed();
  }
}

void CPathEditor::SetClosed(bool closed) {
  if (closed != m_path.Closed()) {
    SaveUndo();
    m_path.SetClosed(closed);
    Changed();
  }
}

void CPathEditor::SetPrecision(std::int32_t precision) {
  if (precision != m_path.Precision()) {
    SaveUndo();
    m_path.SetPrecision(precision);
    Changed();
  }
}

void CPathEditor::SetHSnap(std::int32_t snap) {
  if (snap != m_path.HSnap()) {
    SaveUndo();
    m_path.SetHSnap(snap);
    Changed();
  }
}

void CPathEditor::SetVSnap(std::int32_t snap) {
  if (snap != m_path.VSnap()) {
    SaveUndo();
    m_path.SetVSnap(snap);
    Changed();
  }
}

int CPathEditor::HSnap() const {
  // Snapped divides by this, so the clamp also keeps the divisor at least 1.
  return std::clamp(m_path.HSnap(), kMinSnap, kMaxSnap);
}

int CPathEditor::VSnap() const {
  return std::clamp(m_path.VSnap(), kMinSnap, kMaxSnap);
}

// Tools.

void CPathEditor::Undo() {
  // Without an undo state nothing happens.
  if (!m_undopath) {
    return;
  }
  // The background room is a window setting stored in the path; it is kept across the swap so undo
  // does not change it.
  const std::int32_t room = m_path.BackRoom();
  // The path before the undo becomes the undo state, so a second Undo redoes.
  std::swap(m_path, *m_undopath);
  m_path.SetBackRoom(room);
  Select(std::min(m_selected, m_path.Count() - 1));
  Changed();
}

void CPathEditor::ClearPoints() {
  // A No answer returns before SaveUndo, so the previous undo state survives.
  if (!platform::Ui::Current().AskYesNo(
          QStringLiteral("Are you sure you want to clear the entire path?"))) {
    return;
  }
  SaveUndo();
  m_path.ClearPoints();
  m_selected = -1;
  Changed();
}

void CPathEditor::Reverse() {
  SaveUndo();
  m_path.Reverse();
  // The same point stays selected at its new place.
  if (m_selected >= 0) {
    // With five points, index 1 becomes 3.
    m_selected = m_path.Count() - 1 - m_selected;
  }
  Changed();
}

std::optional<std::vector<int>> CPathEditor::Ask(const QString& caption, const QStringList& labels,
                                                 const std::vector<int>& values, int minimum,
                                                 int maximum) {
  std::vector<platform::Ui::NumberField> fields;
  for (int i = 0; i < labels.size(); ++i) {
    // `values` must hold at least one entry per label.
    fields.push_back({labels[i], values[static_cast<std::size_t>(i)], minimum, maximum});
  }
  std::optional<std::vector<int>> answer = platform::Ui::Current().PromptNumbers(caption, fields);
  // An answer with the wrong number of values counts as cancelled, so callers may index one value
  // per label.
  if (answer && answer->size() != fields.size()) {
    return std::nullopt;
  }
  return answer;
}

void CPathEditor::Shift() {
  const auto by = Ask(QStringLiteral("Shift the path"),
                      {QStringLiteral("horizontal:"), QStringLiteral("vertical:")}, {0, 0},
                      -kMaxCoordinate, kMaxCoordinate);
  if (by) {
    SaveUndo();
    m_path.Shift((*by)[0], (*by)[1]);
    Changed();
  }
}

void CPathEditor::Mirror() {
  SaveUndo();
  m_path.Mirror();
  Changed();
}

void CPathEditor::Flip() {
  SaveUndo();
  m_path.Flip();
  Changed();
}

void CPathEditor::Rotate() {
  const auto angle =
      Ask(QStringLiteral("Rotate the path"), {QStringLiteral("angle:")}, {0}, -360, 360);
  if (angle) {
    SaveUndo();
    m_path.Rotate((*angle)[0]);
    Changed();
  }
}

void CPathEditor::Scale() {
  // In percent; the lower bound keeps the path from collapsing onto its centre.
  const auto factors =
      Ask(QStringLiteral("Scale the path"),
          {QStringLiteral("horizontal:"), QStringLiteral("vertical:")}, {100, 100}, 1, 10000);
  if (factors) {
    SaveUndo();
    // Percent to factor: 150 becomes 1.5.
    m_path.Scale((*factors)[0] / 100.0, (*factors)[1] / 100.0);
    Changed();
  }
}

// The view.

void CPathEditor::SetOffset(std::int64_t left, std::int64_t top) {
  // Both axes are clamped to ±kMaxOffset, so view pixels plus offset stay far from the integer
  // limits.
  m_winleft = std::clamp(left, -kMaxOffset, kMaxOffset);
  m_wintop = std::clamp(top, -kMaxOffset, kMaxOffset);
}

void CPathEditor::SetViewSize(QSize view) {
  m_view = view.expandedTo(QSize(0, 0));
}

void CPathEditor::CenterOn(double x, double y) {
  // For an 800x600 view and centre (1000,500), the offset becomes (600,200).
  SetOffset(platform::Round(x - m_view.width() / 2.0), platform::Round(y - m_view.height() / 2.0));
}

void CPathEditor::OpenView() {
  SetOffset(0, 0);
  double cx = 0;
  double cy = 0;
  m_path.Center(cx, cy);
  // A centre inside the view at the origin keeps the offset (0,0).
  if (cx < 0 || cy < 0 || cx > m_view.width() || cy > m_view.height()) {
    CenterOn(cx, cy);
  }
}

void CPathEditor::CenterView() {
  if (m_path.Count() == 0) {
    SetOffset(0, 0);
    return;
  }
  double cx = 0;
  double cy = 0;
  m_path.Center(cx, cy);
  CenterOn(cx, cy);
}

void CPathEditor::ViewLeft() {
  // Integer quarter: a 799-pixel-wide view moves by 199.
  SetOffset(m_winleft - m_view.width() / 4, m_wintop);
}

void CPathEditor::ViewRight() {
  SetOffset(m_winleft + m_view.width() / 4, m_wintop);
}

void CPathEditor::ViewUp() {
  SetOffset(m_winleft, m_wintop - m_view.height() / 4);
}

void CPathEditor::ViewDown() {
  SetOffset(m_winleft, m_wintop + m_view.height() / 4);
}

// The background room.

int CPathEditor::BackRoom() const {
  const int room = m_path.BackRoom();
  // A stored room index that no longer exists reads as none.
  return m_project.rooms.Exists(room) ? room : -1;
}

void CPathEditor::SetBackRoom(int room) {
  m_path.SetBackRoom(room);
}

QImage CPathEditor::RoomPicture(bool fillWithEditorColor, platform::TColor editorColor) {
  auto* room = m_project.rooms.GetAs<model::CRoom>(BackRoom());
  if (room == nullptr || m_view.isEmpty()) {
    return {};
  }
  const model::CProjectRoomLookup lookup(m_project);
  // The spatial index is rebuilt when there is none (after RoomChanged) or the background room was
  // switched.
  if (!m_roomIndex || m_indexedRoom != BackRoom()) {
    m_roomIndex = std::make_unique<CRoomIndex>(*room, lookup);
    m_indexedRoom = BackRoom();
  }
  RRoomRender what;
  // The offset fits in int because SetOffset keeps it within ±kMaxOffset.
  what.offset = QPoint(static_cast<int>(m_winleft), static_cast<int>(m_wintop));
  what.size = m_view;
  what.backdrop = false;
  what.noSprite = false;
  QImage picture;
  m_renderer.Render(
      picture, *room, *m_roomIndex, what,
      {lookup, m_project.sprites, m_project.backgrounds, fillWithEditorColor, editorColor});
  return picture;
}

// The mouse.

std::int64_t CPathEditor::Snapped(std::int64_t value, int snap, bool alt) const {
  if (alt) {
    return value;
  }
  // Rounds to the nearest multiple: with snap 16, 37 becomes 32 and 41 becomes 48.
  return std::int64_t{platform::Round(static_cast<double>(value) / snap)} * snap;
}

int CPathEditor::Near(std::int64_t x, std::int64_t y) const {
  int found = -1;
  double best = kNearSquared;
  for (int i = 0; i < m_path.Count(); ++i) {
    const model::RWayPoint& p = m_path.Points()[static_cast<std::size_t>(i)];
    const double dx = p.x - static_cast<double>(x);
    const double dy = p.y - static_cast<double>(y);
    const double d = dx * dx + dy * dy;
    // The strict comparison against an initial 100 excludes points exactly 10 pixels away, and
    // ties keep the lower index.
    if (d < best) {
      best = d;
      found = i;
    }
  }
  return found;
}

void CPathEditor::MousePress(EPathButton button, int x, int y, bool shift, bool alt) {
  const std::int64_t rx = x + m_winleft;
  const std::int64_t ry = y + m_wintop;
  const std::int64_t sx = Snapped(rx, HSnap(), alt);
  const std::int64_t sy = Snapped(ry, VSnap(), alt);
  m_mousex = sx;
  m_mousey = sy;
  switch (button) {
    case EPathButton::Left: {
      // Nearness uses the unsnapped pointer, while new and moved points take the snapped one.
      const int near = Near(rx, ry);
      if (shift) {
        if (near < 0) {
          // A Shift-click away from every point does nothing and starts no drag.
          return;
        }
        SaveUndo();
        // The new point goes before the near one, takes its speed, and is selected at that index.
        m_path.InsertPoint(near, sx, sy, m_path.Point(near).speed);
        m_selected = near;
        Changed();
      } else {
        // Taken here and not per move: a whole drag is one change to undo.
        SaveUndo();
        if (near >= 0) {
          m_selected = near;
        } else {
          const double speed =
              m_path.Count() > 0 ? m_path.Points().back().speed : double{kDefaultSpeed};
          // A new point takes the speed of the current last point, or kDefaultSpeed for an empty
          // path.
          m_selected = m_path.AddPoint(sx, sy, speed);
          Changed();
        }
      }
      m_dragging = true;
      break;
    }
    case EPathButton::Right: {
      const int near = Near(rx, ry);
      if (near < 0) {
        return;
      }
      SaveUndo();
      m_path.DeletePoint(near);
      // Deleting a point before the selection shifts the selected index down by one, so the same
      // point stays selected.
      if (near == m_selected) {
        m_selected = -1;
      } else if (near < m_selected) {
        --m_selected;
      }
      Changed();
      break;
    }
    case EPathButton::Middle:
      m_panning = true;
      m_panx = x;
      m_pany = y;
      m_panleft = m_winleft;
      m_pantop = m_wintop;
      break;
  }
}

void CPathEditor::MouseMove(int x, int y, bool alt) {
  if (m_panning) {
    // The offset follows the pointer from where the pan started: pressing at x=100 and moving to
    // 130 from left 0 gives left -30, so the room moves with the pointer.
    SetOffset(m_panleft + m_panx - x, m_pantop + m_pany - y);
  }
  // Computed after the pan so the status shows room coordinates under the new offset.
  const std::int64_t sx = Snapped(x + m_winleft, HSnap(), alt);
  const std::int64_t sy = Snapped(y + m_wintop, VSnap(), alt);
  m_mousex = sx;
  m_mousey = sy;
  if (m_panning || !m_dragging || m_selected < 0) {
    return;
  }
  const model::RWayPoint point = m_path.Point(m_selected);
  // No change when the snapped position equals the point's, so a still pointer does not touch the
  // resource.
  if (point.x == static_cast<double>(sx) && point.y == static_cast<double>(sy)) {
    return;
  }
  // No SaveUndo here: the press already kept the state from before the drag.
  m_path.ChangePoint(m_selected, static_cast<double>(sx), static_cast<double>(sy), point.speed);
  Changed();
}

void CPathEditor::MouseRelease(EPathButton button) {
  if (button == EPathButton::Middle) {
    m_panning = false;
  } else {
    // Left and Right both end a drag.
    m_dragging = false;
  }
}

// The status bar.

QString CPathEditor::StatusX() const {
  // Empty until the pointer has been seen on the view.
  return QStringLiteral("x: ") + (m_mousex ? QString::number(*m_mousex) : QString());
}

QString CPathEditor::StatusY() const {
  // m_mousex and m_mousey are always set together, so m_mousex's presence stands for both.
  return QStringLiteral("y: ") + (m_mousex ? QString::number(m_mousey) : QString());
}

QString CPathEditor::StatusArea() const {
  // For offset (10,20) and an 800x600 view this reads "Area: (10,20)->(810,620)".
  return QStringLiteral("Area: (%1,%2)->(%3,%4)")
      .arg(m_winleft)
      .arg(m_wintop)
      .arg(m_winleft + m_view.width())
      .arg(m_wintop + m_view.height());
}

QString CPathEditor::StatusRoom() const {
  const int room = BackRoom();
  return QStringLiteral("Room: ") + (room >= 0 ? m_project.rooms.NameOf(room) : QString());
}

// Drawing.

std::vector<QPointF> CPathEditor::CurvePositions(const model::CPath& path) {
  const std::vector<model::RIntPoint>& line = path.IntPoints();
  const double length = path.PathLength();
  // The walk below relies on each entry's l not decreasing along the line.
  if (line.size() < 2 || !std::isfinite(length)) {
    return {};
  }
  const std::int64_t steps =
      std::min<std::int64_t>(platform::Round(length / kPixelsPerStep), kMaxCurveSteps);
  if (steps <= 0) {
    return {};
  }
  // The same evaluation as CPath::GetPosition, but the relative positions only grow, so the
  // segment search goes on from where the previous one stopped instead of from the start.
  std::vector<QPointF> positions;
  positions.reserve(static_cast<std::size_t>(steps) + 1);
  positions.emplace_back(line.front().x, line.front().y);
  std::size_t i = 0;
  for (std::int64_t k = 1; k < steps; ++k) {
    const double d = length * (static_cast<double>(k) / static_cast<double>(steps));
    // i stops at size() - 2, so line[i + 1] is always valid, even for d beyond the last entry.
    while (i < line.size() - 2 && line[i + 1].l <= d) {
      ++i;
    }
    const model::RIntPoint& p = line[i];
    const model::RIntPoint& q = line[i + 1];
    // Entries with equal l (a zero-length segment) give the point itself and avoid dividing by
    // zero.
    if (q.l != p.l) {
      const double t = (d - p.l) / (q.l - p.l);
      positions.emplace_back(p.x + t * (q.x - p.x), p.y + t * (q.y - p.y));
    } else {
      positions.emplace_back(p.x, p.y);
    }
  }
  positions.emplace_back(line.back().x, line.back().y);
  return positions;
}

void CPathEditor::Draw(QImage& bm, const QImage& room) const {
  // The caller's image is reused when its size and format already fit.
  if (bm.size() != m_view || bm.format() != QImage::Format_ARGB32) {
    bm = QImage(m_view, QImage::Format_ARGB32);
  }
  // An empty view gives a null image and nothing is drawn.
  if (bm.isNull()) {
    return;
  }
  bm.fill(Qt::white);
  if (!room.isNull()) {
    // The painter lives only in this block, so it has finished with `bm` before the grid and the
    // curve write its pixels directly.
    QPainter painter(&bm);
    painter.drawImage(0, 0, room);
  }
  if (m_showgrid) {
    XorGrid(bm, m_winleft, m_wintop, HSnap(), VSnap());
  }
  const QPointF offset(static_cast<double>(m_winleft), static_cast<double>(m_wintop));
  const std::vector<QPolygon> runs = CurveRuns(CurvePositions(m_path), offset, m_view);
  // A 3-pixel black stroke first, then a 1-pixel yellow core on top.
  DrawRuns(bm, runs, 1, qRgb(0, 0, 0));
  DrawRuns(bm, runs, 0, qRgb(255, 255, 0));

  QPainter painter(&bm);
  // Widened by a marker's reach plus one, so markers partly inside the view are still drawn.
  const QRectF visible(-kMarker - 1, -kMarker - 1, m_view.width() + 2 * kMarker + 2,
                       m_view.height() + 2 * kMarker + 2);
  const auto marker = [&](const QPointF& at, const QColor& fill, bool square) {
    const QPointF p = at - offset;
    if (!Finite(p) || !visible.contains(p)) {
      return;
    }
    const QPoint c = Rounded(p);
    const QRect box(c.x() - kMarker, c.y() - kMarker, 2 * kMarker, 2 * kMarker);
    painter.setBrush(fill);
    if (square) {
      painter.drawRect(box);
    } else {
      painter.drawEllipse(box);
    }
  };
  painter.setPen(QPen(Qt::black, 1));
  for (const model::RWayPoint& point : m_path.Points()) {
    marker(QPointF(point.x, point.y), Qt::blue, false);
  }
  // The green square marks the first point of the interpolated line, not necessarily the first
  // control point.
  if (!m_path.IntPoints().empty()) {
    const model::RIntPoint& start = m_path.IntPoints().front();
    marker(QPointF(start.x, start.y), Qt::green, true);
  }
  // Drawn last so the selected point's red circle covers its blue one.
  if (m_selected >= 0) {
    const model::RWayPoint point = m_path.Point(m_selected);
    marker(QPointF(point.x, point.y), Qt::red, false);
  }
}

}  // namespace editors
