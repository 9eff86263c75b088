#pragma once

#include "imaging/Bitmap32_Class.h"
#include "imaging/Image_Change.h"
#include "platform/Support_Color.h"

#include <QFont>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <vector>

namespace imaging {

class DM_Base;

// The image editor's grid; values of the run, shared by every edit.
struct RGridSettings {
  std::int32_t hsize = 1;
  std::int32_t vsize = 1;
  platform::TColor color{128, 128, 128};
  bool xorMode = false;
  bool snap = false;
};

// Option groups a tool shows besides " Size ".
enum TOptionGroup : std::uint32_t {
  kGroupShape = 1u << 0,
  kGroupTolerance = 1u << 1,
  kGroupLine = 1u << 2,
  kGroupFont = 1u << 3,
  kGroupHardness = 1u << 4,
  kGroupColorMode = 1u << 5,
};

// Tool kinds, the tags of the tool buttons. 10, 13 and 14 do not exist.
enum TToolKind : std::int32_t {
  kToolPaint = 1,
  kToolGetColor = 2,
  kToolFill = 3,
  kToolLine = 4,
  kToolRectangle = 5,
  kToolEllipse = 6,
  kToolRoundRect = 7,
  kToolSpray = 8,
  kToolText = 9,
  kToolErase = 11,
  kToolPolygon = 12,
  kToolSelectRect = 15,
  kToolSelectWand = 16,
  kToolSelectSpray = 17,
  kToolChangeColor = 18,
};
// The tool a typed letter selects (either case), or 0.
std::int32_t ToolOfKey(QChar key);
bool ToolExists(std::int32_t kind);

// Buttons as the tools see them: −1 none, 0 left, 1 right.
inline constexpr std::int32_t kNoButton = -1;
inline constexpr std::int32_t kLeftButton = 0;
inline constexpr std::int32_t kRightButton = 1;
// Modifiers as the tools see them.
enum TShiftState : std::uint32_t {
  kShift = 1u << 0,
  kCtrl = 1u << 1,
  kAlt = 1u << 2,
};

// How the undo ring keeps one kind of state. Capture copies `from` into `into`, which may hold
// the storage of a state being dropped for reuse; it throws std::bad_alloc, leaving `into` as it
// was, when the copy cannot be had. Bytes counts what the kept states hold together.
template <typename State>
struct TUndoTraits;

template <>
struct TUndoTraits<TBitmap32> {
  static void Capture(TBitmap32& into, const TBitmap32& from);
  static std::int64_t Bytes(const std::vector<TBitmap32>& states);
};

// The sixteen states of the undo ring, counted as the editors count them: after a change the
// states before up to fifteen changes can be restored, and undo right after a change makes that
// change redoable. The states together stay under a byte budget; the oldest go first, but the
// newest, and during an undo the state it goes back to, always stay.
template <typename State, typename Traits = TUndoTraits<State>>
class TUndoRing {
 public:
  static constexpr std::int32_t kSlots = 16;

  explicit TUndoRing(std::int64_t budgetBytes = std::int64_t{1} << 30) : m_budget(budgetBytes) {}

  void Clear() {
    for (State& slot : m_slots) {
      slot = State();
    }
    m_position = 0;
    m_count = -1;
    m_canUndo = false;
    m_canRedo = false;
  }

  // Before a change: keeps a copy of `current`. False (nothing kept, nothing dropped) when the
  // copy cannot be had; the caller must then not make the change.
  bool Save(const State& current) { return Keep(current, 0); }

  // `current` becomes the previous state; the first undo after a change saves it first.
  bool Undo(State& current) {
    if (!m_canUndo) {
      return false;
    }
    if (!m_canRedo) {
      // The state to go back to stays, whatever the budget says.
      if (!Keep(current, 1)) {
        return false;
      }
      ++m_position;
    }
    if (m_position > m_count) {
      m_canUndo = false;
      return false;
    }
    current = m_slots[static_cast<std::size_t>(m_position)];
    ++m_position;
    m_canUndo = m_count >= m_position;
    m_canRedo = true;
    return true;
  }

  bool Redo(State& current) {
    if (!m_canRedo || m_position < 2) {
      return false;
    }
    current = m_slots[static_cast<std::size_t>(m_position - 2)];
    --m_position;
    m_canUndo = true;
    m_canRedo = m_position > 1;
    return true;
  }

  bool CanUndo() const { return m_canUndo; }
  bool CanRedo() const { return m_canRedo; }
  // The state the last Save kept: what the picture was before the change in progress.
  const State& Newest() const { return m_slots[0]; }
  std::int32_t Count() const { return m_count; }
  std::int64_t Bytes() const { return Traits::Bytes(m_slots); }

 private:
  // Save, keeping at least `least` states besides the new one when the budget drops the oldest.
  bool Keep(const State& current, std::int32_t least) {
    // The oldest slot's storage is offered for the new state, so a change of the same size
    // costs no allocation; after an undo that slot is empty. The copy is made before anything
    // moves, so a failure leaves the ring as it was.
    State state = m_position == 0 ? std::move(m_slots[kSlots - 1]) : State();
    try {
      Traits::Capture(state, current);
    } catch (const std::bad_alloc&) {
      if (m_position == 0) {
        m_slots[kSlots - 1] = std::move(state);
      }
      return false;
    }
    if (m_position > 0) {
      // States that were undone cannot be redone after a new change.
      std::rotate(m_slots.begin(), m_slots.begin() + m_position, m_slots.end());
      for (std::int32_t i = kSlots - m_position; i < kSlots; ++i) {
        m_slots[static_cast<std::size_t>(i)] = State();
      }
      m_count -= m_position;
      m_position = 0;
    }
    std::rotate(m_slots.begin(), m_slots.end() - 1, m_slots.end());
    m_slots[0] = std::move(state);
    m_count = std::min(m_count + 1, kSlots - 1);
    while (m_count > least && Bytes() > m_budget) {
      m_slots[static_cast<std::size_t>(m_count)] = State();
      --m_count;
    }
    m_canUndo = true;
    m_canRedo = false;
    return true;
  }

  std::vector<State> m_slots = std::vector<State>(kSlots);
  std::int32_t m_position = 0;
  std::int32_t m_count = -1;
  bool m_canUndo = false;
  bool m_canRedo = false;
  std::int64_t m_budget;
};

using CUndoRing = TUndoRing<TBitmap32>;

// The zoom levels in percent.
const std::vector<std::int32_t>& ZoomLevels();

// What the window must bring up to date after a call into the editor; taken (and reset) with
// CImageEditor::TakeChanges.
struct RViewChanges {
  TRect32 picture = kNoRect32;  // picture pixels to repaint
  bool view = false;            // size, zoom or scroll position changed: adapt the view
  bool tool = false;            // tool buttons, option groups, hint or cursor
  bool colors = false;          // the colour buttons and the opacity controls
  bool status = false;
};

// The image editor's logic: the picture of one edit, the settings of the run, the current tool,
// the undo ring, the view's zoom and scroll position, and every command. The window
// (TImageEditorForm) forwards input, paints what TakeChanges names, and shows the dialogs the
// commands ask for through the hooks below; nothing here needs a display.
class CImageEditor {
 public:
  CImageEditor();
  ~CImageEditor();
  CImageEditor(const CImageEditor&) = delete;
  CImageEditor& operator=(const CImageEditor&) = delete;

  // Settings of the run.
  TColor32 LeftColor = 0xFF000000u;
  TColor32 RightColor = 0xFFFFFFFFu;
  std::int32_t ColorAlpha = 255;
  std::int32_t DrawSize = 0;
  std::int32_t DrawAlign = 0;
  QFont DrawFont;
  std::int32_t DrawKind = kToolPaint;
  std::int32_t ScaleFactor = 100;
  bool ShowGrid = false;
  bool ShowPreview = true;
  bool ShapeFill = true;
  bool ShapeOutline = true;
  std::int32_t LineStyle = 0;
  bool AntiAlias = false;
  std::int32_t DrawMode = kBlendNormal;
  std::int32_t FillTolerance = 0;
  bool FillColorOnly = false;
  std::int32_t SprayHardness = 128;
  RGridSettings Grid;

  // The edit.
  TBitmap32 TheBitmap;
  QString TheName;
  bool CanResize = true;
  bool IsChanged = false;
  bool SaveChanges = false;
  std::int32_t NextAction = 0;
  bool HasPrevious = false;
  bool HasNext = false;
  std::int32_t XPos = 0;
  std::int32_t YPos = 0;
  // Scroll offset of the view in screen pixels of the zoomed picture.
  std::int64_t XTop = 0;
  std::int64_t YTop = 0;

  // Shown by the current tool.
  QString DrawHint;
  QString ToolCursor;
  std::uint32_t Groups = 0;

  // Hooks the window sets; tests answer them directly.
  std::function<std::optional<TBitmap32>()> ReadClipboard;
  std::function<void(const TBitmap32&)> WriteClipboard;

  // Begins an edit of a copy of `bitmap`; `ghosts` (the onion skin of a sprite frame) is shown
  // under the picture and never becomes part of it.
  void Begin(const TBitmap32& bitmap, const QString& name, bool canresize, bool hasnext,
             bool hasprevious, bool resetzoom, const TBitmap32* ghosts = nullptr);
  // What the view shows under the picture; empty for none.
  TBitmap32 Ghosts;
  // Ends it: the tool's operation ends and the undo ring empties. The caller takes TheBitmap
  // when SaveChanges is set.
  void Finish();
  QString Title() const { return QStringLiteral("Image Editor: ") + TheName; }

  // Tools.
  void SelectTool(std::int32_t kind);
  void Draw_End();
  void Draw_Update();
  DM_Base* Tool() const { return m_tool.get(); }
  // Input from the view, in view pixels; `button` 0 left, 1 right, 2 middle.
  void MouseDown(std::int32_t button, std::uint32_t shift, std::int32_t x, std::int32_t y);
  void MouseMove(std::uint32_t buttons, std::uint32_t shift, std::int32_t x, std::int32_t y);
  void MouseUp(std::int32_t button, std::uint32_t shift, std::int32_t x, std::int32_t y);
  // Esc and the tool letters; false for keys the editor leaves to the controls.
  bool Key(QChar key, bool escape);
  // A view pixel as a picture pixel, before snapping; left of or above the picture gives
  // negative pixels.
  std::int32_t PictureX(std::int64_t x) const;
  std::int32_t PictureY(std::int64_t y) const;
  std::int32_t Snap(std::int32_t c, std::int32_t g, bool press) const;
  bool Panning() const { return m_panning; }

  // Colours.
  void SetColor(bool right, platform::TColor color);
  void SetColor32(bool right, TColor32 color);  // alpha included: becomes the opacity
  void SetAlpha(std::int32_t alpha);

  // Called by the tools.
  bool Backup_Save();
  void DrawImagePart(const TRect32& r);
  void DrawImage();
  const TBitmap32& Snapshot() const { return m_undo.Newest(); }
  // Restores `r` of the picture from the snapshot.
  void RestoreFromSnapshot(const TRect32& r);

  // Undo.
  bool CanUndo() const { return m_undo.CanUndo(); }
  bool CanRedo() const { return m_undo.CanRedo(); }
  void Undo();
  void Redo();
  CUndoRing& UndoRing() { return m_undo; }

  // The view.
  void SetViewSize(std::int32_t w, std::int32_t h);
  std::int32_t ViewWidth() const { return m_viewW; }
  std::int32_t ViewHeight() const { return m_viewH; }
  std::int64_t ZoomedWidth() const;
  std::int64_t ZoomedHeight() const;
  void SetTopPosition(std::int64_t x, std::int64_t y);
  void SetScroll(std::int64_t xtop, std::int64_t ytop);
  bool CanZoomIn() const;
  bool CanZoomOut() const;
  // Keeps the view point (a, b) over the same picture pixel; outside the view, its centre.
  void ZoomIn(std::int32_t a, std::int32_t b);
  void ZoomOut(std::int32_t a, std::int32_t b);
  void NoZoom();
  // Wheel steps of 120 make one zoom step; smaller steps add up.
  void Wheel(std::int32_t delta, std::int32_t a, std::int32_t b);
  // The grid shows when asked and its cells are at least 4 screen pixels.
  bool GridVisible() const;

  // Status panels.
  QStringList StatusTexts() const;

  // Commands.
  bool HasPicture() const { return !TheBitmap.Empty(); }
  // New: `size` is what the user answered (ignored for a fixed-size picture); false when nothing
  // changed.
  bool NewImage(std::optional<std::pair<std::int32_t, std::int32_t>> size);
  std::pair<std::int32_t, std::int32_t> NewImageDefaults() const;
  void ReplaceImage(const TBitmap32& picture);  // Open
  void EraseToLeftColor();
  bool CanCut() const;
  void Cut();
  void Copy();
  void DeleteSelection();
  void Paste();
  void PasteBitmap(const TBitmap32& picture);
  void SelectAll();
  void SetAlphaFrom(const TBitmap32& mask);
  // Kinds 1–27 of the picture commands; the effect settings come from ChangeSettings().
  void ChangeImage(std::int32_t kind, std::int32_t val1 = 0, std::int32_t val2 = 0,
                   std::int32_t val3 = 0, std::int32_t val4 = 0, TColor32 col = 0);
  // The effect-dialog group of a picture command kind, or nothing.
  static std::optional<TChangeKind> ChangeKindOf(std::int32_t kind);
  void ApplyGradient();
  // Previous (−1), Next (+1) or Close Saving Changes (0).
  void CloseSaving(std::int32_t nextaction);
  // Whether the window may close; asks "Save the changes to the image?" through the Ui when
  // the picture changed and no saving command was chosen.
  bool MayClose();

  // The selection tool's marching border; the window calls it every 200 ms.
  bool WantsTimer() const;
  void TimerTick();

  RViewChanges TakeChanges();
  void Changed(const TRect32& r);
  void NoteTool() { m_changes.tool = true; }

 private:
  void StartTool(std::int32_t kind);
  void ClampTop();
  void ZoomTo(std::int32_t zoom, std::int32_t a, std::int32_t b);
  bool Change(const std::function<void(TBitmap32&)>& apply);

  std::unique_ptr<DM_Base> m_tool;
  bool m_tempPicker = false;
  std::int32_t m_button = kNoButton;
  bool m_panning = false;
  std::int32_t m_panX = 0;
  std::int32_t m_panY = 0;
  std::int64_t m_panXTop = 0;
  std::int64_t m_panYTop = 0;
  std::int32_t m_wheel = 0;
  std::int32_t m_viewW = 1;
  std::int32_t m_viewH = 1;
  CUndoRing m_undo;
  RViewChanges m_changes;
};

// The round trip of a picture through the outside image editor `editor` as a PNG file in the
// temporary folder. True only when a picture other than the one given came back; a picture of a
// fixed size comes back at that size, its top-left corner kept. Failures are told to the user
// (a file that does not come back or does not decode: "Failed to read back the image file.").
// `keptFile`, when given, receives the PNG file kept for an editor that returned at once, so
// the caller can follow what that editor saves into it later.
bool EditImageExternally(TBitmap32& bitmap, bool canresize, const QString& editor,
                         QString* keptFile = nullptr);

// The onion skin of an animation frame: the previous frame tinted red and the next tinted blue,
// each at `percent` of its own opacity, on a transparent w x h picture. For display only: it
// is drawn under the frame, never into it.
TBitmap32 OnionGhosts(const TBitmap32* previous, const TBitmap32* next, std::int32_t w,
                      std::int32_t h, std::int32_t percent);

// The sizes a picture may have when a dialog or the clipboard asks for it; otherwise the user
// is told "Image is too large to create.".
bool PictureSizeAllowed(std::int64_t w, std::int64_t h);

}  // namespace imaging
