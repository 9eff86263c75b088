#pragma once

#include "editors/Room_Index.h"
#include "editors/Room_Render.h"
#include "model/Project.h"
#include "model/Room_Class.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {
struct Preferences;
}

namespace editors {

// The tabs of the room window, in their order (the stored page is this number).
enum class ERoomPage { Objects = 0, Settings = 1, Tiles = 2, Backgrounds = 3, Views = 4 };
inline constexpr int kRoomPages = 5;

// Grid sizes as the editor uses them: whatever a file holds, 1..999.
int ClampSnap(int snap);

// The room position of a point on a grid of cells hsnap x vsnap from (0, 0): the top-left
// corner of its cell, or on an isometric grid the centre point of the diamond holding it.
QPoint SnapPoint(QPoint at, int hsnap, int vsnap, bool isometric);

// One step of the wheel or the zoom buttons, within 0.05..32; a step that lands close to 1
// lands on 1.
float ZoomStep(float zoom, bool in);

// Distinct depths of the room's tiles, highest first; 1000000 for a room without tiles.
std::vector<int> TileLayers(const model::CRoom& room);

// One event of the pointer on the room view: its position in view pixels and what was held.
struct RRoomPointer {
  enum class Button { None, Left, Right, Middle };
  QPoint at;
  Button button = Button::None;
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
};

// The commands of the tool bar and the Show menu (the display switches last, from ShowObjects).
enum class ERoomCommand {
  Undo,
  Clear,
  Shift,
  SortByX,
  SortByY,
  LockAll,
  UnlockAll,
  Grid,
  Isometric,
  ZoomOut,
  ZoomReset,
  ZoomIn,
  ShowObjects,
  ShowTiles,
  ShowBackgrounds,
  ShowForegrounds,
  ShowViews,
  ShowInvisible,
  ShowCodeTooltip,
  ShowNoSprite,
};

// The items of the two pop-up menus.
enum class ERoomMenuItem {
  Delete,
  DeleteAllUnder,
  EditObject,
  ChangePosition,
  SnapToGrid,
  SendToBack,
  BringToFront,
  Locked,
  CreationCode,
};

struct RRoomMenuEntry {
  ERoomMenuItem item;
  QString caption;
  bool enabled = true;
  bool checkable = false;
  bool checked = false;
};

// Which pop-up menu a press opens.
enum class ERoomMenu { None, Object, Tile };

// The display switches.
struct RRoomShow {
  bool grid = true;
  bool objects = true;
  bool tiles = true;
  bool backgrounds = true;
  bool foregrounds = true;
  bool views = false;
  bool invisible = true;
  bool codeTooltip = true;
  bool noSprite = true;
};

// What changed since the window last looked (TakeChanges), so it refreshes only that.
struct RRoomChanges {
  bool view = false;       // the picture of the room
  bool scroll = false;     // zoom or scroll position
  bool fields = false;     // the room's settings, backgrounds and views in the tabs
  bool title = false;      // the name
  bool layers = false;     // the tile layer list or the current layer
  bool tileSet = false;    // the tile set, its grid or the chosen part
  bool switches = false;   // the display switches
  bool selectors = false;  // the current object or tile set
};

// The room editor without its window: the state of the window over one room of the project,
// the rules of the mouse on the room and on the tile set, the tool-bar commands, the pop-up
// menus, the status texts and the drawing. It edits the project's room in place; instances and
// tiles are named by their identifiers, since the drawing order moves them in the room's lists.
//
// Every question, prompt and code window goes through platform::Ui and platform::EditCode.
class CRoomEditor {
 public:
  CRoomEditor(model::CProject& project, int index, const platform::Preferences& prefs);
  ~CRoomEditor();
  CRoomEditor(const CRoomEditor&) = delete;
  CRoomEditor& operator=(const CRoomEditor&) = delete;

  model::CRoom& Room() const { return m_room; }
  int Index() const { return m_index; }
  QString Name() const;
  QString Title() const;
  bool Advanced() const { return m_advanced; }
  bool IsChanged() const { return m_changed; }
  RRoomChanges TakeChanges();

  // The window's state the room remembered, when the preferences say to restore it: size,
  // switches, page, scroll, maximised. Empty otherwise.
  std::optional<model::RVorzelSettings> RestoredSettings() const;
  // What the window keeps in the room at closing (RememberRoomSettings).
  void Remember(QSize window, bool maximised);

  // The window's edits of the room; each marks the room changed.
  void Rename(const QString& name);
  // Runs `change` on the room and marks it changed (the fields compare before they call it).
  void ChangeRoom(const std::function<void(model::CRoom&)>& change);
  void EditRoomCode();

  // Page and display.
  ERoomPage Page() const { return m_page; }
  void SetPage(ERoomPage page);
  const RRoomShow& Show() const { return m_show; }
  // The "Delete underlying" switches of the objects and the tiles tab.
  bool DeleteUnderlying(bool tiles) const;
  void SetDeleteUnderlying(bool tiles, bool on);
  int SelectedBackground() const { return m_selectedBackground; }
  void SelectBackground(int layer);
  int SelectedView() const { return m_selectedView; }
  void SelectView(int view);

  // The object the left button adds and the tile set it places from (-1 none; a deleted one
  // counts as none).
  int CurrentObject() const;
  void SetCurrentObject(int object);
  int CurrentTileSet() const;
  void SetCurrentTileSet(int background);
  // The chosen part of the tile set.
  QRect TileRegion() const { return m_tileRegion; }

  // Tile layers.
  const std::vector<int>& Layers() const { return m_layers; }
  int CurrentLayer() const { return m_layer; }
  void SetCurrentLayer(int depth);
  void AddLayer();
  void DeleteLayer();
  void ChangeLayer();

  // Zoom and scroll, in view pixels.
  float Zoom() const { return m_zoom; }
  QPoint Offset() const { return m_offset; }
  void SetOffset(QPoint offset);
  QSize ViewSize() const { return m_view; }
  void SetViewSize(QSize size);
  // The room's size at the zoom: what the scroll bars cover.
  QSize ContentSize() const;
  // The room point under a view point, and back.
  QPoint RoomPoint(QPoint view) const;
  void ZoomAround(QPoint view, bool in);

  // Keys held. Space makes the left button scroll; C outlines the instances that have code.
  void SetSpaceHeld(bool held) { m_space = held; }
  void SetHighlightHeld(bool held);
  // Losing the focus ends scrolling and the outline.
  void FocusLost();

  // The pointer on the room view. A press may ask for a pop-up menu, shown by the window and
  // answered with RunMenu.
  ERoomMenu Press(const RRoomPointer& pointer);
  void Move(const RRoomPointer& pointer);
  void Release(const RRoomPointer& pointer);
  bool Scrolling() const { return m_drag == EDrag::Scroll; }

  // The pointer on the tile set's picture, in its pixels.
  void PressTileSet(QPoint at, bool shift, bool alt, bool ctrl);
  void MoveTileSet(QPoint at);

  // The menu for the element the last press chose.
  std::vector<RRoomMenuEntry> MenuEntries(ERoomMenu menu) const;
  void RunMenu(ERoomMenu menu, ERoomMenuItem item);
  // "Edit Object" asks the window around to open the object.
  void SetObjectOpener(std::function<void(int object)> open) { m_openObject = std::move(open); }

  bool Enabled(ERoomCommand command) const;
  bool Checked(ERoomCommand command) const;
  void Run(ERoomCommand command);

  // The status bar: the room position, then the element under the pointer or the hint.
  struct RStatus {
    QString position;
    QString element;
  };
  RStatus Status(QPoint view, bool alt);
  // The code of the instance under the pointer as the tooltip shows it; empty for none.
  QString Tooltip(QPoint view);
  static QString HintText(ERoomPage page);

  // Draws the view: the room at the zoom and scroll, the grid, views, outlines.
  void Draw(QImage& target);
  // The whole room scaled into `size` keeping its aspect, with the visible part outlined.
  QImage Minimap(QSize size);
  // The view point scrolled to by a press on the mini map of that size.
  void MinimapPress(QPoint at, QSize size);
  // The tile set's picture with the chosen part outlined; null without a tile set.
  QImage TileSetPicture() const;

  // Closing, after the window's own question: when the changes are kept and some instance or
  // tile lies outside the room, offers to remove them.
  void Closing(bool keptChanges);
  // The saved copy back (No at closing).
  void Restore();

  // When the window becomes active: other windows may have changed objects, sprites and
  // backgrounds (depths, sizes, deletions), so the index is made anew and the selections are
  // checked again.
  void Activated();

  // For the window and tests: the index as drawn now.
  const CRoomIndex& Index();

 private:
  enum class EDrag { None, Left, Right, Scroll };

  bool OnTiles() const { return m_page == ERoomPage::Tiles; }
  void Changed();
  void TakeUndo();
  // The display switch a command toggles; nullptr for the other commands.
  bool* SwitchOf(ERoomCommand command);
  void Rebuild();
  // The index follows single elements in place; Rebuild makes it anew before its next use.
  void ElementMoved(const model::RDrawItem& item);
  void Appended(const model::RDrawItem& item);
  QPoint Snapped(QPoint room, bool alt) const;
  model::RRoomDrawContext DrawContext() const;

  // Instances, or tiles of the current layer, at a room point: their list indexes, top last.
  std::vector<int> ElementsAt(bool tiles, QPoint room);
  int IdOf(bool tile, int at) const;
  int FindId(bool tile, int id) const;
  // The identifier of the top one at a room point; -1 for none.
  int TopId(bool tiles, QPoint room);
  // Deletes the unlocked ones at a room point but `keepId`, from the top down; with
  // `stopAtLocked` the first locked one ends it.
  void DeleteAt(bool tiles, QPoint room, int keepId, bool stopAtLocked);
  void RemoveAt(bool tile, int at);
  // The top one at a room point, when it is not locked, after the undo copy.
  void DeleteTop(QPoint room);
  int AddElement(QPoint room);
  QPoint PositionOf(bool tile, int at) const;
  bool LockedAt(bool tile, int at) const;
  // Moves the instance or tile with identifier `id`, keeping the index up to date.
  void MoveElement(bool tile, int id, QPoint room);
  void ClampOffset();
  // The current tile set's cells: 16 x 16 from (0, 0) without one.
  struct RTileGrid {
    QSize tile{16, 16};
    QPoint offset;
    QSize separation{0, 0};
  };
  RTileGrid TileSetGrid() const;
  void EditInstanceCode(int id);
  void ChangePosition(bool tile, int id);
  void RefreshLayers();

  model::CProject& m_project;
  model::CResourceList& m_rooms;
  int m_index;
  model::CRoom& m_room;
  const platform::Preferences& m_prefs;
  model::CProjectRoomLookup m_lookup;
  bool m_advanced;

  std::unique_ptr<model::CRoom> m_saved;
  QString m_savedName;
  std::unique_ptr<model::CRoom> m_undo;
  bool m_changed = false;
  RRoomChanges m_changes;

  ERoomPage m_page = ERoomPage::Objects;
  RRoomShow m_show;
  bool m_deleteUnderlyingObjects = false;
  bool m_deleteUnderlyingTiles = true;
  int m_selectedBackground = 0;
  int m_selectedView = 0;

  int m_object = -1;
  int m_tileSet = -1;
  QRect m_tileRegion{0, 0, 16, 16};
  QPoint m_tilePress;
  bool m_tileFree = false;
  QSize m_tileStep{16, 16};
  std::vector<int> m_layers;
  int m_layer = 1000000;

  float m_zoom = 1.0F;
  QPoint m_offset;
  QSize m_view{640, 480};

  EDrag m_drag = EDrag::None;
  RRoomPointer m_pressed;
  QPoint m_scrollFrom;
  QPoint m_scrollStart;
  bool m_undoTaken = false;
  bool m_adding = false;
  int m_grabbed = -1;  // identifier of the grabbed instance or tile
  QPoint m_dragOffset;
  bool m_space = false;
  bool m_highlight = false;
  // The element the pop-up menu acts on, and where it was opened.
  int m_menuTarget = -1;
  QPoint m_menuAt;
  std::function<void(int)> m_openObject;

  std::unique_ptr<CRoomIndex> m_roomIndex;
  bool m_indexStale = true;
  CRoomRenderer m_renderer;
  QImage m_minimap;
  bool m_minimapStale = true;
};

}  // namespace editors
