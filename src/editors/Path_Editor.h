#pragma once

#include "editors/Room_Render.h"
#include "model/Path_Class.h"
#include "platform/Support_Color.h"

#include <QImage>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace model {
class CProject;
class CResourceList;
}  // namespace model

namespace editors {

// The buttons the path view reacts to.
enum class EPathButton { Left, Right, Middle };

// The path editor without its window: one live path of the project's list, edited in place,
// with the copy kept for giving it back, a one-level undo, the view over the room plane and what
// the mouse does there. The window only forwards its controls and the pointer and shows Draw's
// picture; everything it shows comes from here.
//
// Every change of the path first keeps the path as the undo state, then touches the resource and
// marks the editor changed. Undo swaps the path with that state, so a second undo redoes. The
// background room is a setting of the window stored in the path: choosing it is no change and
// undo leaves it as chosen.
class CPathEditor {
 public:
  static constexpr int kMaxCoordinate = 99999;
  static constexpr int kMinSpeed = 1;
  static constexpr int kMaxSpeed = 1000000;
  static constexpr int kDefaultSpeed = 100;
  static constexpr int kMinSnap = 1;
  static constexpr int kMaxSnap = 999;
  static constexpr int kMinPrecision = 1;
  // The drawn curve has one step per 4 pixels of length, up to this many steps: a path far
  // longer than any screen would otherwise cost time and memory in proportion to its length.
  static constexpr int kMaxCurveSteps = 65536;
  // The view's offset stays within this, so room coordinates of the pointer stay far from the
  // int32 limits whatever the path's extent.
  static constexpr std::int64_t kMaxOffset = 1000000000;

  // `index` names an existing path of `project.paths`; `view` is the view's size in pixels. The
  // view opens by the opening rule (OpenView).
  CPathEditor(model::CProject& project, int index, QSize view);

  model::CPath& Path() const { return m_path; }
  int Index() const { return m_index; }
  QString Name() const;
  // Something was changed through this editor since it opened.
  bool IsChanged() const { return m_ischanged; }
  // Renames the resource when `name` differs from its name.
  void Rename(const QString& name);
  // The answer No at closing: the path and the name as they were at opening.
  void RestoreSaved();

  // "(x,y) " padded to 12 characters, then "sp: " and the speed, all rounded half to even.
  static QString PointText(const model::RWayPoint& point);
  QStringList PointTexts() const;
  // -1 for none.
  int Selected() const { return m_selected; }
  // An index outside the points selects none.
  void Select(int index);

  // The selected point takes the values (x and y capped at kMaxCoordinate); nothing happens
  // without a selection or when they equal the point's rounded values. True when it changed.
  bool EditPoint(int x, int y, int speed);
  // Appends a point and selects it.
  void AddPoint(int x, int y, int speed);
  // Inserts a point before the selected one and selects it; nothing without a selection.
  void InsertPoint(int x, int y, int speed);
  // Deletes the selected point; the point after it (or the new last) becomes selected.
  void DeletePoint();
  // Each changes the path only when the value differs from it.
  void SetKind(std::int32_t kind);
  void SetClosed(bool closed);
  void SetPrecision(std::int32_t precision);
  void SetHSnap(std::int32_t snap);
  void SetVSnap(std::int32_t snap);
  // The snaps in use: stored ones may be anything, so they are taken within kMinSnap..kMaxSnap.
  int HSnap() const;
  int VSnap() const;

  bool CanUndo() const { return m_undopath.has_value(); }
  void Undo();
  // The tool buttons. Those that ask do so through platform::Ui; a cancelled question changes
  // nothing.
  void ClearPoints();
  void Reverse();
  void Shift();
  void Mirror();
  void Flip();
  void Rotate();
  void Scale();

  std::int64_t WinLeft() const { return m_winleft; }
  std::int64_t WinTop() const { return m_wintop; }
  QSize ViewSize() const { return m_view; }
  // Keeps the offset: the view grows or shrinks at its right and bottom.
  void SetViewSize(QSize view);
  // At (0, 0), unless the centre of the points lies outside the view there: then centred on it.
  void OpenView();
  // Centred on the points, or at (0, 0) for an empty path.
  void CenterView();
  // By a quarter of the view's width or height.
  void ViewLeft();
  void ViewRight();
  void ViewUp();
  void ViewDown();
  bool ShowGrid() const { return m_showgrid; }
  void SetShowGrid(bool show) { m_showgrid = show; }

  // The background room, -1 for none; a room deleted since it was chosen counts as none.
  int BackRoom() const;
  void SetBackRoom(int room);
  // The background room drawn at the view's size and offset over white; null without a room.
  // `fillWithEditorColor` and `editorColor` are the preferences rooms are drawn with. It draws
  // through the room's spatial index, which it keeps until RoomChanged.
  QImage RoomPicture(bool fillWithEditorColor, platform::TColor editorColor);
  // The room may have changed in other windows (on activation): its index is made anew.
  void RoomChanged() { m_roomIndex.reset(); }

  // The pointer on the view at view pixel (x, y). Alt turns snapping off.
  void MousePress(EPathButton button, int x, int y, bool shift, bool alt);
  void MouseMove(int x, int y, bool alt);
  void MouseRelease(EPathButton button);
  bool Dragging() const { return m_dragging; }
  bool Panning() const { return m_panning; }

  // The status bar's four panels.
  QString StatusX() const;
  QString StatusY() const;
  QString StatusArea() const;
  QString StatusRoom() const;

  // The view's picture: white, the room picture when not null, the grid, the curve and the
  // control points. `bm` is made Format_ARGB32 of the view's size.
  void Draw(QImage& bm, const QImage& room = QImage()) const;

  // The points the curve is drawn through, in room coordinates: the path at k / N for
  // k = 0..N, N = round(length / 4) capped at kMaxCurveSteps; empty when N is 0 or the length
  // is not finite. One walk along the polyline, so the cost follows N plus the polyline.
  static std::vector<QPointF> CurvePositions(const model::CPath& path);

 private:
  // Keeps the undo state; every change of the path starts here.
  void SaveUndo();
  // After a change: the resource is touched and the editor marked changed.
  void Changed();
  std::int64_t Snapped(std::int64_t value, int snap, bool alt) const;
  // The control point nearest to the room point among those closer than 10 pixels; -1 for none.
  int Near(std::int64_t x, std::int64_t y) const;
  void SetOffset(std::int64_t left, std::int64_t top);
  void CenterOn(double x, double y);
  std::optional<std::vector<int>> Ask(const QString& caption, const QStringList& labels,
                                      const std::vector<int>& values, int minimum, int maximum);

  model::CProject& m_project;
  model::CResourceList& m_paths;
  int m_index;
  model::CPath& m_path;
  model::CPath m_savepath;
  QString m_savename;
  std::optional<model::CPath> m_undopath;
  bool m_ischanged = false;
  int m_selected = -1;
  std::int64_t m_winleft = 0;
  std::int64_t m_wintop = 0;
  QSize m_view;
  bool m_showgrid = true;

  bool m_dragging = false;
  bool m_panning = false;
  int m_panx = 0;
  int m_pany = 0;
  std::int64_t m_panleft = 0;
  std::int64_t m_pantop = 0;
  // The last pointer position in room coordinates, snapped unless Alt was held.
  std::optional<std::int64_t> m_mousex;
  std::int64_t m_mousey = 0;

  std::unique_ptr<CRoomIndex> m_roomIndex;
  int m_indexedRoom = -1;
  CRoomRenderer m_renderer;
};

}  // namespace editors
