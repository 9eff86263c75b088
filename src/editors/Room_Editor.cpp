/*
 * Edits one room of the project live, keeping a copy of the room and its name from construction
 * for Restore and a single undo copy that TakeUndo fills once per gesture. Pointer presses, moves
 * and releases add, move or delete instances or tiles depending on the page and the modifier keys.
 * Hit tests go through a CRoomIndex that Index() builds lazily; edits either patch it in place
 * (Appended, ElementMoved, RemoveAt) or mark it stale through Rebuild so the next Index() call
 * rebuilds it. Each edit raises flags in m_changes, which the host collects with TakeChanges to
 * know what to redraw. Free helpers handle grid snapping, zoom steps and the list of tile layers.
 */
#include "editors/Room_Editor.h"

#include "model/Background_Class.h"
#include "platform/Platform_CodeEdit.h"
#include "platform/Platform_Preferences.h"
#include "platform/Platform_Ui.h"

#include <algorithm>
#include <cmath>

namespace editors {

namespace {

// Depth of the placeholder layer shown when the room has no tiles; RefreshLayers drops it once
// real layers exist, unless tiles or the current layer still use it.
constexpr int kNoLayerTiles = 1000000;
// Each zoom step multiplies or divides the zoom by this.
constexpr float kZoomFactor = 1.25F;
// Lower and upper zoom bounds; Enabled greys the zoom commands when these are reached.
constexpr float kLeastZoom = 0.05F;
constexpr float kMostZoom = 32.0F;
// Largest number of characters of creation code that a tooltip shows.
constexpr int kTooltipLength = 256;

using Button = RRoomPointer::Button;

// Shorthand for the current platform UI, used for the yes/no questions and number prompts.
platform::Ui& Ui() {
  return platform::Ui::Current();
}

// Every caller passes a divisor of at least 1 (clamped snaps, tile sizes of at least 1, or 1
// itself). For example, Div(-5, 4) is -1, not -2.
int Div(int a, int b) {
  // Truncates toward zero, as the grid rules want.
  return a / b;
}

// The top-left corner of the cell of a grid of `step` from `origin` that holds `at`.
QPoint CellAt(QPoint at, QPoint origin, QSize step) {
  // Example: at (37,10), origin (2,0), step 16x16 gives Div(35,16)=2, so x=34, and Div(10,16)=0,
  // so y=0. Because Div truncates, points left of or above the origin fall into the origin's cell.
  return {origin.x() + step.width() * Div(at.x() - origin.x(), step.width()),
          origin.y() + step.height() * Div(at.y() - origin.y(), step.height())};
}

}  // namespace

// Keeps a snap usable as a divisor: 0 or a negative value becomes 1, and anything above 999
// becomes 999.
int ClampSnap(int snap) {
  return std::clamp(snap, 1, 999);
}

// Without isometric mode, each coordinate drops to the grid line toward zero. With isometric mode,
// points inside the diamond around the cell centre keep the cell corner, and points outside it
// move half a step toward their nearest corner. Example with 32x32 snaps: (16,16) gives (0,0),
// (2,2) gives (-16,-16), and (30,2) gives (16,-16).
QPoint SnapPoint(QPoint at, int hsnap, int vsnap, bool isometric) {
  hsnap = ClampSnap(hsnap);
  vsnap = ClampSnap(vsnap);
  int a = hsnap * Div(at.x(), hsnap);
  int b = vsnap * Div(at.y(), vsnap);
  if (!isometric) {
    return {a, b};
  }
  // For non-negative points, h and v are the position within the cell scaled to [-0.5, 0.5), with
  // 0 at the centre.
  const double h = static_cast<double>(at.x() - a) / hsnap - 0.5;
  const double v = static_cast<double>(at.y() - b) / vsnap - 0.5;
  // This is the diamond test: the sum of the distances from the centre is at most half a cell.
  if (std::abs(h) + std::abs(v) <= 0.5) {
    return {a, b};
  }
  if (h < 0) {
    a -= hsnap / 2;
  } else if (h > 0) {
    a += hsnap / 2;
  }
  if (v < 0) {
    b -= vsnap / 2;
  } else if (v > 0) {
    b += vsnap / 2;
  }
  return {a, b};
}

float ZoomStep(float zoom, bool in) {
  zoom = std::clamp(in ? zoom * kZoomFactor : zoom / kZoomFactor, kLeastZoom, kMostZoom);
  // These bands pull near-1 results onto exactly 1.0. The loop in ZoomReset waits for m_zoom to
  // equal 1.0 exactly, coming down from the 32 cap or up from the 0.05 floor.
  if ((zoom > 1.0F && zoom < 1.2F) || (zoom > 0.85F && zoom < 1.0F)) {
    zoom = 1.0F;
  }
  return zoom;
}

// Returns the distinct tile depths, highest first. Example: depths {0, 100, 0, -5} give {100, 0,
// -5}. The result is never empty, so callers may take front().
std::vector<int> TileLayers(const model::CRoom& room) {
  std::vector<int> layers;
  for (const model::RTile& tile : room.r_tile) {
    layers.push_back(tile.depth);
  }
  std::sort(layers.begin(), layers.end(), std::greater<>());
  // std::unique only removes adjacent duplicates, which the sort above has made adjacent.
  layers.erase(std::unique(layers.begin(), layers.end()), layers.end());
  if (layers.empty()) {
    layers.push_back(kNoLayerTiles);
  }
  return layers;
}

// Binds to the room at `index`, whose element must hold a CRoom. The loops walk down from the last
// index and stop as soon as one object and one background are picked. Remembered settings, when
// present and allowed by preferences, then override the defaults.
CRoomEditor::CRoomEditor(model::CProject& project, int index, const platform::Preferences& prefs)
    : m_project(project),
      m_rooms(project.rooms),
      m_index(index),
      m_room(*project.rooms.GetAs<model::CRoom>(index)),
      m_prefs(prefs),
      m_lookup(project),
      m_advanced(prefs.Advanced),
      m_saved(std::make_unique<model::CRoom>()),
      m_savedName(project.rooms.NameOf(index)) {
  // m_saved and m_savedName are what Restore brings back if the edits are discarded.
  m_saved->Assign(m_room);
  // This is the default only; remembered settings below may override it.
  m_show.grid = prefs.RoomGridOnOffDefault;
  for (int i = project.objects.Count() - 1; i >= 0 && m_object < 0; --i) {
    if (project.objects.Exists(i)) {
      m_object = i;
    }
  }
  // SetCurrentTileSet also sets m_tileSet, which ends the loop, and selects the first tile of that
  // set.
  for (int i = project.backgrounds.Count() - 1; i >= 0 && m_tileSet < 0; --i) {
    if (project.backgrounds.Exists(i)) {
      SetCurrentTileSet(i);
    }
  }
  m_layers = TileLayers(m_room);
  // This is the highest depth, or the placeholder when the room has no tiles.
  m_layer = m_layers.front();
  if (const std::optional<model::RVorzelSettings> kept = RestoredSettings()) {
    m_show.grid = kept->show_grid;
    m_show.objects = kept->show_objects;
    m_show.tiles = kept->show_tiles;
    m_show.backgrounds = kept->show_backgrounds;
    m_show.foregrounds = kept->show_foregrounds;
    m_show.views = kept->show_views;
    m_deleteUnderlyingObjects = kept->delete_underlying_obj;
    m_deleteUnderlyingTiles = kept->delete_underlying_tiles;
    // The page is clamped, so a stored value outside the page range still opens a valid page.
    SetPage(static_cast<ERoomPage>(std::clamp(kept->page, 0, kRoomPages - 1)));
    // The offset is not clamped here; ClampOffset applies it once SetViewSize or SetOffset runs.
    m_offset = QPoint(kept->xoffset, kept->yoffset);
  }
}

CRoomEditor::~CRoomEditor() = default;

QString CRoomEditor::Name() const {
  return m_rooms.NameOf(m_index);
}

QString CRoomEditor::Title() const {
  return QStringLiteral("Room Properties: ") + Name();
}

// Hands over the accumulated flags and resets them, so each change is reported once.
RRoomChanges CRoomEditor::TakeChanges() {
  return std::exchange(m_changes, {});
}

// Returns settings only when the preference is on and the room holds a set of them (isset).
std::optional<model::RVorzelSettings> CRoomEditor::RestoredSettings() const {
  if (!m_prefs.RememberRoomSettings || !m_room.r_vorzelsettings.isset) {
    return std::nullopt;
  }
  return m_room.r_vorzelsettings;
}

// Stores the display state in the room itself. This writes to m_room without Changed(), so it
// neither marks the editor changed nor touches the room list.
void CRoomEditor::Remember(QSize window, bool maximised) {
  if (!m_prefs.RememberRoomSettings) {
    return;
  }
  model::RVorzelSettings& kept = m_room.r_vorzelsettings;
  kept.isset = true;
  kept.w = window.width();
  kept.h = window.height();
  kept.show_grid = m_show.grid;
  kept.show_objects = m_show.objects;
  kept.show_tiles = m_show.tiles;
  kept.show_backgrounds = m_show.backgrounds;
  kept.show_foregrounds = m_show.foregrounds;
  kept.show_views = m_show.views;
  kept.delete_underlying_obj = m_deleteUnderlyingObjects;
  kept.delete_underlying_tiles = m_deleteUnderlyingTiles;
  kept.page = static_cast<int>(m_page);
  kept.xoffset = m_offset.x();
  kept.yoffset = m_offset.y();
  kept.maximised = maximised;
}

// This is the shared bookkeeping after a content edit: m_changed feeds Closing, and the room is
// touched in the list. It does not invalidate the index; callers that add, remove or reorder
// elements also patch the index or call Rebuild.
void CRoomEditor::Changed() {
  m_changed = true;
  m_rooms.Touch(m_index);
  m_changes.view = true;
  m_minimapStale = true;
}

// Keeps at most one snapshot per gesture. Press clears m_undoTaken, so the first edit of a gesture
// snapshots and later edits in the same drag leave that snapshot alone.
void CRoomEditor::TakeUndo() {
  if (m_undoTaken) {
    return;
  }
  m_undoTaken = true;
  if (!m_undo) {
    m_undo = std::make_unique<model::CRoom>();
  }
  m_undo->Assign(m_room);
}

// Defers the rebuild of the index to the next Index() call, and asks for a new minimap and a
// redraw.
void CRoomEditor::Rebuild() {
  m_indexStale = true;
  m_minimapStale = true;
  m_changes.view = true;
}

// Builds the index on first use or after Rebuild. Otherwise it returns the one kept current by
// incremental updates.
const CRoomIndex& CRoomEditor::Index() {
  if (m_indexStale || !m_roomIndex) {
    m_roomIndex = std::make_unique<CRoomIndex>(m_room, m_lookup);
    m_indexStale = false;
  }
  return *m_roomIndex;
}

// Refreshes everything derived from the room and asks the host to refresh its object and tile set
// selectors.
void CRoomEditor::Activated() {
  Rebuild();
  RefreshLayers();
  m_changes.selectors = true;
  m_changes.tileSet = true;
}

// A current index is patched in place. A stale one will include the new item anyway when Index()
// rebuilds it.
void CRoomEditor::Appended(const model::RDrawItem& item) {
  if (!m_indexStale && m_roomIndex) {
    m_roomIndex->Added(m_room, m_lookup, item);
  }
  Changed();
}

// Does not set m_changed; MoveElement calls Changed before this.
void CRoomEditor::ElementMoved(const model::RDrawItem& item) {
  if (!m_indexStale && m_roomIndex) {
    m_roomIndex->Moved(m_room, m_lookup, item);
  }
  m_changes.view = true;
  m_minimapStale = true;
}

// Does nothing when the name is unchanged. Otherwise it does the same bookkeeping as Changed, but
// flags the title instead of the view.
void CRoomEditor::Rename(const QString& name) {
  if (name == Name()) {
    return;
  }
  m_rooms.SetName(m_index, name);
  m_changed = true;
  m_rooms.Touch(m_index);
  m_changes.title = true;
}

// Applies an arbitrary edit without taking an undo snapshot and without rebuilding the index.
void CRoomEditor::ChangeRoom(const std::function<void(model::CRoom&)>& change) {
  change(m_room);
  Changed();
}

// The room counts as changed only when the dialog returns text that differs from the current code.
void CRoomEditor::EditRoomCode() {
  const std::optional<platform::RCodeResult> edited =
      platform::EditCode({QStringLiteral("Room Creation Code"), m_room.r_code});
  if (edited && edited->text != m_room.r_code) {
    m_room.r_code = edited->text;
    Changed();
  }
}

void CRoomEditor::SetPage(ERoomPage page) {
  m_page = page;
  m_changes.view = true;
}

bool CRoomEditor::DeleteUnderlying(bool tiles) const {
  return tiles ? m_deleteUnderlyingTiles : m_deleteUnderlyingObjects;
}

// The ternary yields a reference to one of the two flags, and the assignment writes through it.
void CRoomEditor::SetDeleteUnderlying(bool tiles, bool on) {
  (tiles ? m_deleteUnderlyingTiles : m_deleteUnderlyingObjects) = on;
}

// The value is clamped to the layer range, so the index into r_background in Draw stays in range.
void CRoomEditor::SelectBackground(int layer) {
  m_selectedBackground = std::clamp(layer, 0, model::CRoom::kLayers - 1);
  m_changes.view = true;
}

void CRoomEditor::SelectView(int view) {
  m_selectedView = std::clamp(view, 0, model::CRoom::kLayers - 1);
  m_changes.view = true;
}

// Returns -1 when the chosen object no longer exists in the project, so callers test for a
// negative value.
int CRoomEditor::CurrentObject() const {
  return m_project.objects.Exists(m_object) ? m_object : -1;
}

void CRoomEditor::SetCurrentObject(int object) {
  m_object = object;
  m_changes.selectors = true;
}

int CRoomEditor::CurrentTileSet() const {
  return m_project.backgrounds.Exists(m_tileSet) ? m_tileSet : -1;
}

// Without a current tile set, the grid keeps RTileGrid's defaults. Tile sizes are at least 1, so
// CellAt never divides by zero, and negative separations count as 0.
CRoomEditor::RTileGrid CRoomEditor::TileSetGrid() const {
  RTileGrid grid;
  const auto* back = m_project.backgrounds.GetAs<model::CBackground>(CurrentTileSet());
  if (back == nullptr) {
    return grid;
  }
  if (!back->i_istileset) {
    // A plain background is one tile of its full size.
    grid.tile = QSize(std::max(1, back->Width()), std::max(1, back->Height()));
    return grid;
  }
  grid.tile = QSize(std::max(1, back->i_tilewidth), std::max(1, back->i_tileheight));
  grid.offset = QPoint(back->i_tilexoff, back->i_tileyoff);
  grid.separation = QSize(std::max(0, back->i_tilehsep), std::max(0, back->i_tilevsep));
  return grid;
}

// Resets the selection to the first tile, at the set's offset.
void CRoomEditor::SetCurrentTileSet(int background) {
  m_tileSet = background;
  const RTileGrid grid = TileSetGrid();
  m_tileRegion = QRect(grid.offset, grid.tile);
  m_changes.selectors = true;
  m_changes.tileSet = true;
}

// Modifiers pick the grid in the order Ctrl, then Alt, then Shift. Ctrl uses the room snap from
// (0,0), Alt uses single pixels, Shift uses the tile size without separation, and no modifier uses
// the tile pitch from the offset. Example with 16x16 tiles, separation 2 and offset (0,0): a press
// at (40,5) uses step 18, gives x=36, and selects (36,0,16,16).
void CRoomEditor::PressTileSet(QPoint at, bool shift, bool alt, bool ctrl) {
  if (CurrentTileSet() < 0) {
    return;
  }
  const RTileGrid grid = TileSetGrid();
  m_tileFree = shift || alt || ctrl;
  QPoint origin = grid.offset;
  if (!m_tileFree) {
    m_tileStep = grid.tile + grid.separation;
  } else if (ctrl) {
    m_tileStep = QSize(ClampSnap(m_room.r_hsnap), ClampSnap(m_room.r_vsnap));
    origin = QPoint(0, 0);
  } else if (alt) {
    m_tileStep = QSize(1, 1);
    origin = QPoint(0, 0);
  } else {
    m_tileStep = grid.tile;
  }
  m_tilePress = CellAt(at, origin, m_tileStep);
  // A free selection starts as one step, and a grid selection as exactly one tile.
  m_tileRegion = QRect(m_tilePress, m_tileFree ? m_tileStep : grid.tile);
  m_changes.tileSet = true;
}

// A grid selection jumps tile by tile under the pointer. A free selection grows from the press
// corner in whole steps until it covers the pointer.
void CRoomEditor::MoveTileSet(QPoint at) {
  if (CurrentTileSet() < 0) {
    return;
  }
  if (!m_tileFree) {
    const RTileGrid grid = TileSetGrid();
    m_tileRegion = QRect(CellAt(at, grid.offset, m_tileStep), grid.tile);
  } else {
    const auto extent = [](int pointer, int start, int step) {
      // Example: start 32, step 16, pointer 70 gives 16*(Div(38,16)+1)=48, spanning 32 to 80. A
      // pointer short of start+step, including one left of the start, keeps a single step.
      return pointer >= start + step ? step * (Div(pointer - start, step) + 1) : step;
    };
    m_tileRegion =
        QRect(m_tilePress.x(), m_tilePress.y(), extent(at.x(), m_tilePress.x(), m_tileStep.width()),
              extent(at.y(), m_tilePress.y(), m_tileStep.height()));
  }
  m_changes.tileSet = true;
}

// Returns an empty image when there is no tile set or its bitmap is empty. Otherwise XorOutline
// draws the selection grown by one pixel on each side.
QImage CRoomEditor::TileSetPicture() const {
  const auto* back = m_project.backgrounds.GetAs<model::CBackground>(CurrentTileSet());
  if (back == nullptr || back->i_bitmap.Empty()) {
    return {};
  }
  QImage picture = back->PreviewImage().convertToFormat(QImage::Format_ARGB32);
  XorOutline(picture, m_tileRegion.adjusted(-1, -1, 1, 1), 3);
  return picture;
}

// Rebuilds the layer list from the tile depths, while keeping depths that are already listed.
void CRoomEditor::RefreshLayers() {
  std::vector<int> layers = TileLayers(m_room);
  // Layers added by hand stay until they are deleted, even without tiles.
  for (const int depth : m_layers) {
    if (std::find(layers.begin(), layers.end(), depth) == layers.end()) {
      layers.push_back(depth);
    }
  }
  std::sort(layers.begin(), layers.end(), std::greater<>());
  // The placeholder survives next to real layers only if tiles sit at its depth or it is the
  // current layer. Example: {1000000} plus a new tile at depth 0 first becomes {1000000, 0}, then
  // {0}.
  if (layers.size() > 1) {
    layers.erase(std::remove(layers.begin(), layers.end(), kNoLayerTiles), layers.end());
    if (std::any_of(m_room.r_tile.begin(), m_room.r_tile.end(),
                    [](const model::RTile& t) { return t.depth == kNoLayerTiles; }) ||
        m_layer == kNoLayerTiles) {
      layers.push_back(kNoLayerTiles);
      std::sort(layers.begin(), layers.end(), std::greater<>());
    }
  }
  m_layers = layers;
  // When the current layer vanished, selection falls back to the highest depth.
  if (std::find(m_layers.begin(), m_layers.end(), m_layer) == m_layers.end()) {
    m_layer = m_layers.front();
  }
  m_changes.layers = true;
}

// Depths that are not listed are ignored, so m_layer always names a listed layer.
void CRoomEditor::SetCurrentLayer(int depth) {
  if (std::find(m_layers.begin(), m_layers.end(), depth) != m_layers.end()) {
    m_layer = depth;
    m_changes.layers = true;
    m_changes.view = true;
  }
}

// The prompt is prefilled with the current depth. Entering a listed depth just selects that layer,
// and the list stays descending and distinct.
void CRoomEditor::AddLayer() {
  const std::optional<std::vector<int>> depth = Ui().PromptNumbers(
      QStringLiteral("Add a new tile layer"), {{QStringLiteral("Depth:"), m_layer}});
  if (!depth) {
    return;
  }
  const int value = depth->front();
  if (std::find(m_layers.begin(), m_layers.end(), value) == m_layers.end()) {
    m_layers.push_back(value);
    std::sort(m_layers.begin(), m_layers.end(), std::greater<>());
  }
  m_layer = value;
  m_changes.layers = true;
  m_changes.view = true;
}

void CRoomEditor::DeleteLayer() {
  if (!Ui().AskYesNo(QStringLiteral("Deleting the current layer will remove all tiles on it. Are "
                                    "you sure you want to continue?"))) {
    return;
  }
  // Clearing the flag first forces a fresh snapshot even in the middle of a gesture. Clearing it
  // again afterwards lets the next edit take its own snapshot.
  m_undoTaken = false;
  TakeUndo();
  m_undoTaken = false;
  const auto at = std::find(m_layers.begin(), m_layers.end(), m_layer);
  // The position is remembered so the selection moves to the layer that slides into it, or to the
  // last one. Example: deleting 0 from {10,0,-5} leaves {10,-5} and selects -5.
  const std::size_t place = static_cast<std::size_t>(at - m_layers.begin());
  m_room.DeleteAllTiles(m_layer);
  m_layers.erase(at);
  // An emptied list gets the placeholder back, keeping front() and indexing valid.
  if (m_layers.empty()) {
    m_layers.push_back(kNoLayerTiles);
  }
  m_layer = m_layers[std::min(place, m_layers.size() - 1)];
  Changed();
  Rebuild();
  m_changes.layers = true;
}

// Moves every tile of the current layer to the entered depth. Entering a depth that is already
// listed merges the two layers; for example, changing 0 to 10 in {10,0} leaves {10}.
void CRoomEditor::ChangeLayer() {
  const std::optional<std::vector<int>> depth = Ui().PromptNumbers(
      QStringLiteral("Change the depth of a tile layer"), {{QStringLiteral("Depth:"), m_layer}});
  if (!depth || depth->front() == m_layer) {
    return;
  }
  // This is the same forced fresh snapshot as in DeleteLayer.
  m_undoTaken = false;
  TakeUndo();
  m_undoTaken = false;
  const int value = depth->front();
  for (model::RTile& tile : m_room.r_tile) {
    if (tile.depth == m_layer) {
      tile.depth = value;
    }
  }
  // A listed depth takes the layer in: the list stays distinct.
  m_layers.erase(std::find(m_layers.begin(), m_layers.end(), m_layer));
  if (std::find(m_layers.begin(), m_layers.end(), value) == m_layers.end()) {
    m_layers.push_back(value);
    std::sort(m_layers.begin(), m_layers.end(), std::greater<>());
  }
  m_layer = value;
  Changed();
  Rebuild();
  m_changes.layers = true;
}

// Gives the room size in view pixels, rounded up and capped below the int range. Example: a width
// of 1000 at zoom 1.25 gives 1250.
QSize CRoomEditor::ContentSize() const {
  const auto zoomed = [this](int v) {
    return static_cast<int>(std::min(std::ceil(v * static_cast<double>(m_zoom)), 2.0e9));
  };
  return {zoomed(m_room.r_width), zoomed(m_room.r_height)};
}

// Keeps the scroll between 0 and content minus view. Example: content 1250 and view 800 allow 0 to
// 450. Content smaller than the view pins the offset at 0.
void CRoomEditor::ClampOffset() {
  const QSize content = ContentSize();
  m_offset = QPoint(std::clamp(m_offset.x(), 0, std::max(0, content.width() - m_view.width())),
                    std::clamp(m_offset.y(), 0, std::max(0, content.height() - m_view.height())));
}

// Flags scroll and redraw only when clamping leaves an actual change.
void CRoomEditor::SetOffset(QPoint offset) {
  const QPoint before = m_offset;
  m_offset = offset;
  ClampOffset();
  if (m_offset != before) {
    m_changes.scroll = true;
    m_changes.view = true;
  }
}

// The view is at least 1x1, so later halving and clamping see real sizes.
void CRoomEditor::SetViewSize(QSize size) {
  m_view = size.expandedTo(QSize(1, 1));
  ClampOffset();
  m_changes.view = true;
}

// Adds the scroll to the view pixel, divides by zoom and rounds to nearest. Example: view x 100,
// offset 150 and zoom 2 give room x 125.
QPoint CRoomEditor::RoomPoint(QPoint view) const {
  return {static_cast<int>(std::lround((view.x() + m_offset.x()) / static_cast<double>(m_zoom))),
          static_cast<int>(std::lround((view.y() + m_offset.y()) / static_cast<double>(m_zoom)))};
}

// Keeps the room point under `view` in place. Example: zoom 1, offset 0, pointer x 100 zooming to
// 1.25 gives offset 125-100=25, so room x 100 stays under the pointer. ClampOffset may still shift
// it near the edges.
void CRoomEditor::ZoomAround(QPoint view, bool in) {
  const double px = (view.x() + m_offset.x()) / static_cast<double>(m_zoom);
  const double py = (view.y() + m_offset.y()) / static_cast<double>(m_zoom);
  const float zoom = ZoomStep(m_zoom, in);
  // At either zoom limit, ZoomStep returns the same value and nothing changes.
  if (zoom == m_zoom) {
    return;
  }
  m_zoom = zoom;
  m_offset = QPoint(static_cast<int>(std::lround(px * zoom)) - view.x(),
                    static_cast<int>(std::lround(py * zoom)) - view.y());
  ClampOffset();
  m_changes.scroll = true;
  m_changes.view = true;
}

// Highlighting only works in advanced mode, and a redraw is requested only when the state actually
// flips.
void CRoomEditor::SetHighlightHeld(bool held) {
  held = held && m_advanced;
  if (held != m_highlight) {
    m_highlight = held;
    m_changes.view = true;
  }
}

// Ends a scroll drag and drops Space and the highlight. Left and right drags are left as they are.
void CRoomEditor::FocusLost() {
  if (m_drag == EDrag::Scroll) {
    m_drag = EDrag::None;
  }
  m_space = false;
  SetHighlightHeld(false);
}

// Alt skips snapping.
QPoint CRoomEditor::Snapped(QPoint room, bool alt) const {
  return alt ? room : SnapPoint(room, m_room.r_hsnap, m_room.r_vsnap, m_room.r_isometric);
}

// Hit-tests a 1x1 rectangle at `room` and returns array positions in r_tile or r_instance. Callers
// treat the last entry as the topmost.
std::vector<int> CRoomEditor::ElementsAt(bool tiles, QPoint room) {
  // Called for its effect: it makes m_roomIndex exist and be current before it is used directly
  // below.
  Index();
  std::vector<int> found;
  for (const int at : m_roomIndex->Query(room.x(), room.y(), room.x() + 1, room.y() + 1)) {
    const model::RDrawItem& item = m_roomIndex->Elements()[static_cast<std::size_t>(at)].item;
    // On the tiles tab only the current layer counts.
    if (item.tile == tiles &&
        (!tiles || m_room.r_tile[static_cast<std::size_t>(item.index)].depth == m_layer)) {
      found.push_back(item.index);
    }
  }
  return found;
}

// Array positions shift when elements are deleted, while ids stay stable. This is why gestures and
// menus hold ids and convert them back with FindId.
int CRoomEditor::IdOf(bool tile, int at) const {
  return tile ? m_room.r_tile[static_cast<std::size_t>(at)].id
              : m_room.r_instance[static_cast<std::size_t>(at)].id;
}

// Callers treat a negative result as not found, which includes the -1 passed in when TopId found
// nothing.
int CRoomEditor::FindId(bool tile, int id) const {
  return tile ? m_room.FindTile(id) : m_room.Find(id);
}

int CRoomEditor::TopId(bool tiles, QPoint room) {
  const std::vector<int> here = ElementsAt(tiles, room);
  return here.empty() ? -1 : IdOf(tiles, here.back());
}

// Walks from the topmost element down, skipping keepId. A locked element either ends the walk,
// sparing everything below it, or is skipped. Deletion runs in descending position order, for
// example {2,7,4} as 7, 4, 2, so each removal leaves the positions still to be deleted untouched.
void CRoomEditor::DeleteAt(bool tiles, QPoint room, int keepId, bool stopAtLocked) {
  std::vector<int> doomed;
  const std::vector<int> here = ElementsAt(tiles, room);
  for (auto it = here.rbegin(); it != here.rend(); ++it) {
    if (IdOf(tiles, *it) == keepId) {
      continue;
    }
    if (LockedAt(tiles, *it)) {
      if (stopAtLocked) {
        break;
      }
      continue;
    }
    doomed.push_back(*it);
  }
  std::sort(doomed.begin(), doomed.end(), std::greater<>());
  for (const int i : doomed) {
    RemoveAt(tiles, i);
  }
}

// Updates the index in place. The callers reach this after ElementsAt or TopId, which built the
// index.
void CRoomEditor::RemoveAt(bool tile, int at) {
  tile ? m_room.DeleteTile(at) : m_room.Delete(at);
  m_roomIndex->Removed({tile, at});
  Changed();
}

// When the topmost element is locked, nothing is deleted; the element below it is not tried.
void CRoomEditor::DeleteTop(QPoint room) {
  const int at = FindId(OnTiles(), TopId(OnTiles(), room));
  if (at >= 0 && !LockedAt(OnTiles(), at)) {
    TakeUndo();
    RemoveAt(OnTiles(), at);
  }
}

// Tiles take the current tile set, the selected region and the current layer; instances take the
// current object. The id is returned rather than the position, because positions shift on later
// deletions.
int CRoomEditor::AddElement(QPoint room) {
  if (OnTiles()) {
    model::RTile tile;
    tile.x = room.x();
    tile.y = room.y();
    tile.index = CurrentTileSet();
    tile.xo = m_tileRegion.x();
    tile.yo = m_tileRegion.y();
    tile.w = m_tileRegion.width();
    tile.h = m_tileRegion.height();
    tile.depth = m_layer;
    const int at = m_room.AddTile(tile, m_project.lastTileId);
    Appended({true, at});
    return m_room.r_tile[static_cast<std::size_t>(at)].id;
  }
  const int at =
      m_room.Add(room.x(), room.y(), CurrentObject(), m_project.lastInstanceId, m_lookup);
  Appended({false, at});
  return m_room.r_instance[static_cast<std::size_t>(at)].id;
}

QPoint CRoomEditor::PositionOf(bool tile, int at) const {
  return tile ? QPoint(m_room.r_tile[static_cast<std::size_t>(at)].x,
                       m_room.r_tile[static_cast<std::size_t>(at)].y)
              : QPoint(m_room.r_instance[static_cast<std::size_t>(at)].x,
                       m_room.r_instance[static_cast<std::size_t>(at)].y);
}

bool CRoomEditor::LockedAt(bool tile, int at) const {
  return tile ? m_room.r_tile[static_cast<std::size_t>(at)].locked
              : m_room.r_instance[static_cast<std::size_t>(at)].locked;
}

// Looks the element up by id. Nothing happens when it is gone or already in place, so dragging
// within one snapped cell raises no change.
void CRoomEditor::MoveElement(bool tile, int id, QPoint room) {
  const int at = FindId(tile, id);
  if (at < 0 || PositionOf(tile, at) == room) {
    return;
  }
  if (tile) {
    m_room.r_tile[static_cast<std::size_t>(at)].x = room.x();
    m_room.r_tile[static_cast<std::size_t>(at)].y = room.y();
  } else {
    m_room.r_instance[static_cast<std::size_t>(at)].x = room.x();
    m_room.r_instance[static_cast<std::size_t>(at)].y = room.y();
  }
  Changed();
  ElementMoved({tile, at});
}

ERoomMenu CRoomEditor::Press(const RRoomPointer& pointer) {
  // Pages other than objects and tiles accept only the middle button, for scrolling.
  if (m_page != ERoomPage::Objects && !OnTiles() && pointer.button != Button::Middle) {
    return ERoomMenu::None;
  }
  // Each press starts a new gesture, so its first edit takes a fresh undo snapshot.
  m_undoTaken = false;
  m_pressed = pointer;
  const QPoint room = RoomPoint(pointer.at);
  // The middle button, or the left button with Space held, drags the view. Move computes offsets
  // from the start point recorded here.
  if (pointer.button == Button::Middle || (pointer.button == Button::Left && m_space)) {
    m_drag = EDrag::Scroll;
    m_scrollFrom = pointer.at;
    m_scrollStart = m_offset;
    return ERoomMenu::None;
  }
  if (pointer.button == Button::Left) {
    m_drag = EDrag::Left;
    m_grabbed = -1;
    m_adding = false;
    // Ctrl with the left button grabs the topmost unlocked element for moving. m_dragOffset keeps
    // the grab point relative to its position, which Move uses when Alt is held.
    if (pointer.ctrl) {
      const int id = TopId(OnTiles(), room);
      const int at = FindId(OnTiles(), id);
      if (at >= 0 && !LockedAt(OnTiles(), at)) {
        TakeUndo();
        m_grabbed = id;
        m_dragOffset = PositionOf(OnTiles(), at) - room;
      }
      return ERoomMenu::None;
    }
    // Nothing is placed when the current tile set or object does not exist.
    if ((OnTiles() ? CurrentTileSet() : CurrentObject()) < 0) {
      return ERoomMenu::None;
    }
    TakeUndo();
    const QPoint place = Snapped(room, pointer.alt);
    // With Shift and the delete-underlying option on, the spot is cleared before placing.
    if (pointer.shift && DeleteUnderlying(OnTiles())) {
      DeleteAt(OnTiles(), place, -1, false);
    }
    // The new element becomes the grabbed one, so a following Move drags it or, with Shift, paints
    // more.
    m_grabbed = AddElement(place);
    m_adding = true;
    m_dragOffset = QPoint(0, 0);
    return ERoomMenu::None;
  }
  if (pointer.button != Button::Right) {
    return ERoomMenu::None;
  }
  // On tiles, Ctrl opens the tile menu, Shift deletes everything at the point and a plain click
  // deletes the topmost. On objects, Ctrl deletes the topmost, Shift deletes down to the first
  // locked instance and a plain click opens the object menu.
  m_drag = EDrag::Right;
  if (OnTiles()) {
    if (pointer.ctrl) {
      const int id = TopId(true, room);
      if (id < 0) {
        return ERoomMenu::None;
      }
      // The snapshot is taken before the menu opens, because RunMenu's delete and reorder items
      // take none themselves.
      TakeUndo();
      m_menuTarget = id;
      m_menuAt = room;
      // Clearing the drag keeps Move idle while the menu is shown.
      m_drag = EDrag::None;
      return ERoomMenu::Tile;
    }
    TakeUndo();
    if (pointer.shift) {
      DeleteAt(true, room, -1, false);
    } else {
      DeleteTop(room);
    }
    return ERoomMenu::None;
  }
  if (pointer.ctrl) {
    DeleteTop(room);
    return ERoomMenu::None;
  }
  TakeUndo();
  if (pointer.shift) {
    DeleteAt(false, room, -1, true);
    return ERoomMenu::None;
  }
  const int id = TopId(false, room);
  if (id < 0) {
    return ERoomMenu::None;
  }
  m_menuTarget = id;
  m_menuAt = room;
  m_drag = EDrag::None;
  return ERoomMenu::Object;
}

// A right drag repeats the deletion while the pointer moves. On tiles it uses the Shift state from
// the press, and on objects it uses the current modifiers. A left drag either paints new elements
// (Shift while adding) or moves the grabbed one.
void CRoomEditor::Move(const RRoomPointer& pointer) {
  switch (m_drag) {
    case EDrag::None:
      return;
    case EDrag::Scroll:
      SetOffset(m_scrollStart + (m_scrollFrom - pointer.at));
      return;
    case EDrag::Right: {
      const QPoint room = RoomPoint(pointer.at);
      if (OnTiles()) {
        if (!m_pressed.ctrl) {
          m_pressed.shift ? DeleteAt(true, room, -1, false) : DeleteTop(room);
        }
      } else if (pointer.shift) {
        DeleteAt(false, room, -1, true);
      } else if (pointer.ctrl) {
        DeleteTop(room);
      }
      return;
    }
    case EDrag::Left:
      break;
  }
  const QPoint room = RoomPoint(pointer.at);
  if (pointer.shift && m_adding && !pointer.ctrl) {
    const QPoint place = Snapped(room, pointer.alt);
    const int top = TopId(OnTiles(), place);
    // The spot whose topmost element is the last one placed is skipped, so painting does not stack
    // copies in one place.
    if (m_grabbed >= 0 && top == m_grabbed) {
      return;
    }
    if (DeleteUnderlying(OnTiles())) {
      DeleteAt(OnTiles(), place, -1, false);
    }
    m_grabbed = AddElement(place);
    return;
  }
  if (m_grabbed < 0) {
    return;
  }
  // Alt moves freely and keeps the grab offset. Otherwise the snapped pointer position is used and
  // the offset is ignored.
  MoveElement(OnTiles(), m_grabbed, pointer.alt ? room + m_dragOffset : Snapped(room, false));
}

// Ends any drag. After a left drag, delete-underlying clears the final spot.
void CRoomEditor::Release(const RRoomPointer& pointer) {
  const EDrag drag = std::exchange(m_drag, EDrag::None);
  if (drag == EDrag::Left && m_grabbed >= 0 && DeleteUnderlying(OnTiles())) {
    // Everything under the placed element but itself.
    const QPoint place = Snapped(RoomPoint(pointer.at), pointer.alt);
    DeleteAt(OnTiles(), place, m_grabbed, false);
  }
  m_grabbed = -1;
  m_adding = false;
}

// Items that change the element are disabled when the target is missing or locked; Edit Object and
// the advanced items stay available for locked targets. Menus other than these two yield an empty
// list.
std::vector<RRoomMenuEntry> CRoomEditor::MenuEntries(ERoomMenu menu) const {
  std::vector<RRoomMenuEntry> entries;
  if (menu == ERoomMenu::Object) {
    const int at = m_room.Find(m_menuTarget);
    const bool locked = at >= 0 && m_room.r_instance[static_cast<std::size_t>(at)].locked;
    const bool free = at >= 0 && !locked;
    entries = {
        {ERoomMenuItem::Delete, QStringLiteral("Delete"), free},
        {ERoomMenuItem::DeleteAllUnder, QStringLiteral("Delete All Objects Under Cursor"), free},
        {ERoomMenuItem::EditObject, QStringLiteral("Edit Object"), at >= 0},
        {ERoomMenuItem::ChangePosition, QStringLiteral("Change Position..."), free},
        {ERoomMenuItem::SnapToGrid, QStringLiteral("Snap to Grid"), free},
        {ERoomMenuItem::SendToBack, QStringLiteral("Send to Back"), free},
        {ERoomMenuItem::BringToFront, QStringLiteral("Bring to Front"), free},
    };
    if (m_advanced) {
      entries.push_back({ERoomMenuItem::Locked, QStringLiteral("Locked"), at >= 0, true, locked});
      entries.push_back({ERoomMenuItem::CreationCode, QStringLiteral("Creation Code..."), at >= 0});
    }
    return entries;
  }
  if (menu == ERoomMenu::Tile) {
    const int at = m_room.FindTile(m_menuTarget);
    const bool locked = at >= 0 && m_room.r_tile[static_cast<std::size_t>(at)].locked;
    const bool free = at >= 0 && !locked;
    entries = {
        {ERoomMenuItem::Delete, QStringLiteral("Delete"), free},
        {ERoomMenuItem::DeleteAllUnder, QStringLiteral("Delete All Tiles Under Cursor"), free},
        {ERoomMenuItem::ChangePosition, QStringLiteral("Change Position..."), free},
        {ERoomMenuItem::SnapToGrid, QStringLiteral("Snap to Grid"), free},
    };
    if (m_advanced) {
      entries.push_back({ERoomMenuItem::Locked, QStringLiteral("Locked"), at >= 0, true, locked});
    }
  }
  return entries;
}

// The prompt is prefilled with the current position, and cancelling leaves the element where it
// is.
void CRoomEditor::ChangePosition(bool tile, int id) {
  const int at = FindId(tile, id);
  if (at < 0) {
    return;
  }
  const QPoint now = PositionOf(tile, at);
  const std::optional<std::vector<int>> where =
      Ui().PromptNumbers(tile ? QStringLiteral("Change the position of the tile")
                              : QStringLiteral("Change the position of the instance"),
                         {{QStringLiteral("X:"), now.x()}, {QStringLiteral("Y:"), now.y()}});
  if (where) {
    MoveElement(tile, id, QPoint((*where)[0], (*where)[1]));
  }
}

// The code is compared and stored trimmed, so edits that only change surrounding whitespace count
// as no change.
void CRoomEditor::EditInstanceCode(int id) {
  const int at = m_room.Find(id);
  if (at < 0) {
    return;
  }
  const model::RInstance& inst = m_room.r_instance[static_cast<std::size_t>(at)];
  const std::optional<platform::RCodeResult> edited =
      platform::EditCode({QStringLiteral("Instance Creation Code for Instance of ") +
                              m_project.objects.NameOf(inst.index),
                          inst.code});
  if (!edited) {
    return;
  }
  const QString code = edited->text.trimmed();
  if (code == inst.code) {
    return;
  }
  // A fresh snapshot is taken even when this runs from a menu after Press already took one.
  m_undoTaken = false;
  TakeUndo();
  m_room.r_instance[static_cast<std::size_t>(m_room.Find(id))].code = code;
  Changed();
}

// A locked target only accepts Locked, Edit Object and Creation Code. Items that break out of the
// switch change which elements exist or their order, and get Changed plus Rebuild; the items that
// return do their own bookkeeping.
void CRoomEditor::RunMenu(ERoomMenu menu, ERoomMenuItem item) {
  const bool tile = menu == ERoomMenu::Tile;
  const int at = FindId(tile, m_menuTarget);
  if (at < 0) {
    return;
  }
  const bool locked = LockedAt(tile, at);
  if (locked && item != ERoomMenuItem::Locked && item != ERoomMenuItem::EditObject &&
      item != ERoomMenuItem::CreationCode) {
    return;
  }
  switch (item) {
    case ERoomMenuItem::Delete:
      tile ? m_room.DeleteTile(at) : m_room.Delete(at);
      break;
    case ERoomMenuItem::DeleteAllUnder:
      DeleteAt(tile, m_menuAt, -1, false);
      return;
    case ERoomMenuItem::EditObject:
      if (m_openObject) {
        m_openObject(m_room.r_instance[static_cast<std::size_t>(at)].index);
      }
      return;
    case ERoomMenuItem::ChangePosition:
      ChangePosition(tile, m_menuTarget);
      return;
    case ERoomMenuItem::SnapToGrid:
      MoveElement(tile, m_menuTarget, Snapped(PositionOf(tile, at), false));
      return;
    case ERoomMenuItem::SendToBack:
      m_room.SendToBack(at);
      break;
    case ERoomMenuItem::BringToFront:
      m_room.BringToFront(at);
      break;
    case ERoomMenuItem::Locked:
      if (tile) {
        m_room.r_tile[static_cast<std::size_t>(at)].locked = !locked;
      } else {
        m_room.r_instance[static_cast<std::size_t>(at)].locked = !locked;
      }
      Changed();
      return;
    case ERoomMenuItem::CreationCode:
      EditInstanceCode(m_menuTarget);
      return;
  }
  Changed();
  Rebuild();
}

bool CRoomEditor::Enabled(ERoomCommand command) const {
  switch (command) {
    case ERoomCommand::Undo:
      return static_cast<bool>(m_undo);
    case ERoomCommand::ZoomOut:
      return m_zoom > kLeastZoom;
    case ERoomCommand::ZoomIn:
      return m_zoom < kMostZoom;
    default:
      return true;
  }
}

// Maps display commands to RRoomShow members through pointers to members. Commands that are not
// display switches get nullptr.
bool* CRoomEditor::SwitchOf(ERoomCommand command) {
  static constexpr std::pair<ERoomCommand, bool RRoomShow::*> kSwitches[] = {
      {ERoomCommand::Grid, &RRoomShow::grid},
      {ERoomCommand::ShowObjects, &RRoomShow::objects},
      {ERoomCommand::ShowTiles, &RRoomShow::tiles},
      {ERoomCommand::ShowBackgrounds, &RRoomShow::backgrounds},
      {ERoomCommand::ShowForegrounds, &RRoomShow::foregrounds},
      {ERoomCommand::ShowViews, &RRoomShow::views},
      {ERoomCommand::ShowInvisible, &RRoomShow::invisible},
      {ERoomCommand::ShowCodeTooltip, &RRoomShow::codeTooltip},
      {ERoomCommand::ShowNoSprite, &RRoomShow::noSprite},
  };
  for (const auto& [which, flag] : kSwitches) {
    if (which == command) {
      return &(m_show.*flag);
    }
  }
  return nullptr;
}

bool CRoomEditor::Checked(ERoomCommand command) const {
  if (command == ERoomCommand::Isometric) {
    return m_room.r_isometric;
  }
  // SwitchOf is not const, but it is only read through here.
  const bool* flag = const_cast<CRoomEditor&>(*this).SwitchOf(command);
  return flag != nullptr && *flag;
}

// Display switches just flip and ask for a redraw. Every other command is handled in the switch
// below.
void CRoomEditor::Run(ERoomCommand command) {
  if (bool* flag = SwitchOf(command)) {
    *flag = !*flag;
    m_changes.switches = true;
    m_changes.view = true;
    return;
  }
  // Each command that changes instances or tiles keeps one undo copy.
  const auto change = [this](const std::function<void()>& edit) {
    m_undoTaken = false;
    TakeUndo();
    m_undoTaken = false;
    edit();
    Changed();
    Rebuild();
  };
  switch (command) {
    // Undo swaps the current room and the undo copy, so a second Undo redoes the edit. Layers are
    // refreshed because tile depths may differ, and the host is told to reload its fields.
    case ERoomCommand::Undo:
      if (m_undo) {
        model::CRoom now;
        now.Assign(m_room);
        m_room.Assign(*m_undo);
        m_undo->Assign(now);
        Changed();
        Rebuild();
        RefreshLayers();
        m_changes.fields = true;
      }
      return;
    case ERoomCommand::Clear:
      if (OnTiles()) {
        if (Ui().AskYesNo(QStringLiteral(
                "Are you sure you want to delete all tiles in the current layer?"))) {
          // Only the tiles of the current layer are removed.
          change([this] { m_room.DeleteAllTiles(m_layer); });
        }
      } else if (Ui().AskYesNo(
                     QStringLiteral("Are you sure you want to delete all object instances?"))) {
        change([this] { m_room.DeleteAll(); });
      }
      return;
    // The prompt is prefilled with the snap sizes. The lambda captures `by` by reference, which
    // holds because `change` runs it before returning.
    case ERoomCommand::Shift: {
      const std::optional<std::vector<int>> by =
          Ui().PromptNumbers(OnTiles() ? QStringLiteral("Shifting all tiles in the layer")
                                       : QStringLiteral("Shifting all instances"),
                             {{QStringLiteral("Horizontal:"), ClampSnap(m_room.r_hsnap)},
                              {QStringLiteral("Vertical:"), ClampSnap(m_room.r_vsnap)}});
      if (by) {
        change([this, &by] {
          OnTiles() ? m_room.ShiftTiles((*by)[0], (*by)[1], m_layer)
                    : m_room.Shift((*by)[0], (*by)[1]);
        });
      }
      return;
    }
    case ERoomCommand::SortByX:
    case ERoomCommand::SortByY: {
      // The model sorts receive 1 for the X order and 2 for the Y order.
      const int order = command == ERoomCommand::SortByX ? 1 : 2;
      change([this, order] {
        OnTiles() ? m_room.SortTiles(order, m_layer) : m_room.SortInstances(order, m_lookup);
      });
      return;
    }
    case ERoomCommand::LockAll:
    case ERoomCommand::UnlockAll: {
      const bool lock = command == ERoomCommand::LockAll;
      change([this, lock] { OnTiles() ? m_room.LockTiles(lock, m_layer) : m_room.Lock(lock); });
      return;
    }
    case ERoomCommand::Isometric:
      // The isometric toggle changes the snapping rule only; it takes no undo snapshot.
      m_room.r_isometric = !m_room.r_isometric;
      Changed();
      m_changes.switches = true;
      return;
    case ERoomCommand::ZoomOut:
    case ERoomCommand::ZoomIn:
      // Zooms around the centre of the view.
      ZoomAround(QPoint(m_view.width() / 2, m_view.height() / 2), command == ERoomCommand::ZoomIn);
      return;
    case ERoomCommand::ZoomReset:
      // The offset is zeroed before and after stepping, so the zoom pivots on the room origin and
      // the reset ends at the top-left corner.
      m_offset = QPoint(0, 0);
      while (m_zoom != 1.0F) {
        ZoomAround(QPoint(0, 0), m_zoom < 1.0F);
      }
      m_offset = QPoint(0, 0);
      m_changes.scroll = true;
      m_changes.view = true;
      return;
    default:
      // The display switches, above.
      return;
  }
}

// The position readout is snapped unless Alt is held. The element readout describes the topmost
// element at the unsnapped point.
CRoomEditor::RStatus CRoomEditor::Status(QPoint view, bool alt) {
  const QPoint room = RoomPoint(view);
  const QPoint shown = Snapped(room, alt);
  RStatus status;
  status.position =
      QStringLiteral(" x: %1 y: %2").arg(QString::number(shown.x()), QString::number(shown.y()));
  QString element;
  if (OnTiles()) {
    const int at = m_room.FindTile(TopId(true, room));
    if (at >= 0) {
      const model::RTile& tile = m_room.r_tile[static_cast<std::size_t>(at)];
      element = QStringLiteral(" tileset: ") + m_project.backgrounds.NameOf(tile.index) +
                QStringLiteral(" id: ") + QString::number(tile.id);
      if (tile.locked) {
        element += QStringLiteral("    (locked)");
      }
    }
  } else {
    const int at = m_room.Find(TopId(false, room));
    if (at >= 0) {
      const model::RInstance& inst = m_room.r_instance[static_cast<std::size_t>(at)];
      element = QStringLiteral(" object: ") + m_project.objects.NameOf(inst.index) +
                QStringLiteral(" id: ") + QString::number(inst.id);
      if (!inst.code.isEmpty()) {
        element += QStringLiteral("    has code");
      }
      if (inst.locked) {
        element += QStringLiteral("    (locked)");
      }
    } else if (m_advanced) {
      element = QStringLiteral("Press C to highlight objects with creation code");
    }
  }
  status.element = element;
  return status;
}

// Shows a tooltip only when the code-tooltip switch is on and the Objects page is shown, using the
// topmost instance at the point.
QString CRoomEditor::Tooltip(QPoint view) {
  if (!m_show.codeTooltip || m_page != ERoomPage::Objects) {
    return {};
  }
  const int at = m_room.Find(TopId(false, RoomPoint(view)));
  if (at < 0) {
    return {};
  }
  return m_room.r_instance[static_cast<std::size_t>(at)].code.left(kTooltipLength);
}

// The two texts differ only in the right button's role, matching Press: delete on tiles, menu on
// objects.
QString CRoomEditor::HintText(ERoomPage page) {
  if (page == ERoomPage::Tiles) {
    return QStringLiteral(
        "Left mouse button = add\r\n   + <Alt> = no snap\r\n   + <Shift> = multiple\r\n   + "
        "<Ctrl> = move\r\n   + <Space> = scroll room\r\nRight mouse button = delete\r\n   + "
        "<Shift> = delete all\r\n   + <Ctrl> = menu\r\nMiddle mouse button = scroll");
  }
  return QStringLiteral(
      "Left mouse button = add\r\n   + <Alt> = no snap\r\n   + <Shift> = multiple\r\n   + "
      "<Ctrl> = move\r\n   + <Space> = scroll room\r\nRight mouse button = menu\r\n   + <Shift> "
      "= delete all\r\n   + <Ctrl> = delete\r\nMiddle mouse button = scroll");
}

model::RRoomDrawContext CRoomEditor::DrawContext() const {
  return {m_lookup, m_project.sprites, m_project.backgrounds, m_prefs.FillRoomWithBackground,
          m_prefs.RoomBackgroundFullColourDefault};
}

// The backgrounds page forces on the kind (background or foreground) of the selected layer. The
// Objects and Views pages force their own kind on. Tiles follow only their switch.
void CRoomEditor::Draw(QImage& target) {
  const CRoomIndex& index = Index();
  RRoomRender what;
  what.zoom = m_zoom;
  what.offset = m_offset;
  what.size = m_view;
  const bool backgroundsTab = m_page == ERoomPage::Backgrounds;
  const model::RBackground& selected =
      m_room.r_background[static_cast<std::size_t>(m_selectedBackground)];
  what.backgrounds = m_show.backgrounds || (backgroundsTab && !selected.foreground);
  what.foregrounds = m_show.foregrounds || (backgroundsTab && selected.foreground);
  what.objects = m_show.objects || m_page == ERoomPage::Objects;
  what.invisible = m_show.invisible;
  what.noSprite = m_show.noSprite;
  what.tiles = m_show.tiles;
  what.onlyLayer = m_layer;
  what.grid = m_show.grid;
  what.views = m_show.views || m_page == ERoomPage::Views;
  what.highlightCode = m_highlight;
  m_renderer.Render(target, m_room, index, what, DrawContext());
}

// The cached minimap is reused until an edit marks it stale. Each call copies it and outlines the
// visible part of the room on the copy.
QImage CRoomEditor::Minimap(QSize size) {
  if (m_minimapStale || m_minimap.isNull() ||
      (m_minimap.width() != size.width() && m_minimap.height() != size.height())) {
    m_minimap = CRoomRenderer::Minimap(m_room, Index(), size, DrawContext());
    m_minimapStale = false;
  }
  QImage shown = m_minimap.copy();
  const double scale = CRoomRenderer::MinimapScale(m_room, size);
  // Converts a view coordinate to room units and then to minimap pixels. Example: offset 200, zoom
  // 2 and scale 0.1 give 10.
  const auto at = [scale, this](int view) { return static_cast<int>(view / m_zoom * scale); };
  XorOutline(
      shown,
      QRect(QPoint(at(m_offset.x()), at(m_offset.y())),
            QPoint(at(m_offset.x() + m_view.width()) - 1, at(m_offset.y() + m_view.height()) - 1)),
      2);
  return shown;
}

// Centres the view on the room point that was clicked. Example: scale 0.1 and a click at x 30 give
// room x 300, which is 600 at zoom 2, minus half the view width. A zero or NaN scale is ignored.
void CRoomEditor::MinimapPress(QPoint at, QSize size) {
  const double scale = CRoomRenderer::MinimapScale(m_room, size);
  if (!(scale > 0)) {
    return;
  }
  const double rx = at.x() / scale;
  const double ry = at.y() / scale;
  SetOffset(QPoint(static_cast<int>(std::lround(rx * m_zoom)) - m_view.width() / 2,
                   static_cast<int>(std::lround(ry * m_zoom)) - m_view.height() / 2));
}

// Asks only when the changes are kept, the room was edited and the preference is on. The removal
// touches the room list directly, since m_changed is already set.
void CRoomEditor::Closing(bool keptChanges) {
  if (!keptChanges || !m_changed || !m_prefs.RemoveOutside) {
    return;
  }
  if (!m_room.CheckOutside(m_lookup) && !m_room.CheckTileOutside()) {
    return;
  }
  if (Ui().AskYesNo(QStringLiteral(
          "There are instances or tiles outside the room. Should I remove them? (You can switch "
          "this test off in the Preferences.)"))) {
    m_room.RemoveOutside(m_lookup);
    m_room.RemoveTileOutside();
    m_rooms.Touch(m_index);
  }
}

// Returns the room and its name to their state at construction and rebuilds the index; m_changed
// and the undo copy are left as they are.
void CRoomEditor::Restore() {
  m_room.Assign(*m_saved);
  m_rooms.SetName(m_index, m_savedName);
  Rebuild();
}

}  // namespace editors
