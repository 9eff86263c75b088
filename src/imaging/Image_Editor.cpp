/*
 * Holds the editing logic of one picture, with no display of its own. Mouse input is turned from
 * view pixels into picture pixels through the scroll offset and zoom, optionally snapped to the
 * grid, and passed to the current tool object that StartTool creates. Picture commands go through
 * Change, which ends the tool's operation, saves an undo state and then applies the edit. Each
 * step records what the window must refresh in m_changes, which the window collects and resets
 * with TakeChanges. Free helpers cover the external-editor round trip, onion-skin ghosts and the
 * undo ring's bitmap copying.
 */
#include "imaging/Image_Editor.h"

#include "imaging/Bitmap32_Effects.h"
#include "imaging/Bitmap32_Files.h"
#include "imaging/Image_Tools.h"
#include "platform/Platform_Process.h"
#include "platform/Platform_Ui.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>
#include <stdexcept>

namespace imaging {

namespace {

// Division that rounds toward negative infinity for b > 0, so view points left of or above the
// picture map to negative pixels. Example: FloorDiv(-1, 2) gives -((1 + 2 - 1) / 2) = -1, where
// plain -1 / 2 would give 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Shared by Change, NewImage and ChangeImage for every size or allocation failure.
const QString kTooLarge = QStringLiteral("Image is too large to create.");

// From this size on an effect shows a progress window.
constexpr std::int64_t kLongEffectPixels = std::int64_t{1} << 20;

// The tools Ctrl turns into the colour picker.
bool CtrlPicks(std::int32_t kind) {
  // Only these tools switch to the temporary picker while Ctrl is held; the others ignore Ctrl
  // here.
  return kind == kToolPaint || kind == kToolFill || kind == kToolLine || kind == kToolSpray ||
         kind == kToolChangeColor;
}

bool IsSelectKind(std::int32_t kind) {
  // Relies on the three selection kinds being the contiguous tags 15 to 17; kToolChangeColor (18)
  // is outside the range.
  return kind >= kToolSelectRect && kind <= kToolSelectSpray;
}

}  // namespace

std::int32_t ToolOfKey(QChar key) {
  // Keys with no Latin-1 form convert to 0 and so fall to the default.
  switch (key.toUpper().toLatin1()) {
    case 'D':
      return kToolPaint;
    case 'C':
      return kToolGetColor;
    case 'F':
      return kToolFill;
    case 'L':
      return kToolLine;
    case 'R':
      return kToolRectangle;
    case 'I':
      return kToolEllipse;
    case 'O':
      return kToolRoundRect;
    case 'A':
      return kToolSpray;
    case 'T':
      return kToolText;
    case 'E':
      return kToolErase;
    case 'P':
      return kToolPolygon;
    case 'S':
      return kToolSelectRect;
    case 'W':
      return kToolSelectWand;
    case 'Y':
      return kToolSelectSpray;
    case 'H':
      return kToolChangeColor;
    default:
      return 0;
  }
}

bool ToolExists(std::int32_t kind) {
  // Accepts 1 to 9, 11, 12 and 15 to 18, rejecting the unused tags 10, 13 and 14 and anything out
  // of range.
  return (kind >= kToolPaint && kind <= kToolText) || kind == kToolErase || kind == kToolPolygon ||
         (kind >= kToolSelectRect && kind <= kToolChangeColor);
}

bool PictureSizeAllowed(std::int64_t w, std::int64_t h) {
  // Zero or negative sides are rejected before the size limit is consulted.
  return w > 0 && h > 0 && SizeAllowed(w, h);
}

bool EditImageExternally(TBitmap32& bitmap, bool canresize, const QString& editor,
                         QString* keptFile) {
  const QString readFailed = QStringLiteral("Failed to read back the image file.");
  const std::vector<std::uint8_t> png = EncodePng(bitmap);
  // The PNG bytes go to the platform helper together with the two failure messages it uses;
  // nothing back means the round trip failed, and the result is false with no further message
  // here.
  const std::optional<QByteArray> edited = platform::EditFileExternally(
      QByteArray(reinterpret_cast<const char*>(png.data()), static_cast<qsizetype>(png.size())),
      QStringLiteral(".png"), editor,
      {QStringLiteral("Failed to write the image file."), readFailed}, keptFile);
  if (!edited) {
    return false;
  }
  const auto* data = reinterpret_cast<const std::uint8_t*>(edited->constData());
  const auto size = static_cast<std::size_t>(edited->size());
  PictureFormat format{};
  TBitmap32 picture;
  // A format that cannot be sniffed, a decode failure and an empty result are all reported alike
  // with readFailed.
  if (!SniffPictureFormat(data, size, format) || !DecodePicture(format, data, size, picture) ||
      picture.Empty()) {
    platform::Ui::Current().Message(readFailed, platform::Ui::MessageKind::Error);
    return false;
  }
  if (!canresize && (picture.s_w != bitmap.s_w || picture.s_h != bitmap.s_h)) {
    // A fixed-size picture is forced back to the original size, with transparent filling any new
    // area.
    picture.Resize(bitmap.s_w, bitmap.s_h, 7, kTransparent32);
  }
  // An identical picture of the same size counts as no change, so the bitmap is left untouched and
  // the caller records nothing.
  if (picture.s_w == bitmap.s_w && picture.s_h == bitmap.s_h && picture.s_data == bitmap.s_data) {
    return false;
  }
  bitmap = std::move(picture);
  return true;
}

// The undo ring.

void TUndoTraits<TBitmap32>::Capture(TBitmap32& into, const TBitmap32& from) {
  // assign() reuses the storage when it is large enough and otherwise allocates before it
  // touches the old pixels, so a failure leaves `into` as it was.
  into.s_data.assign(from.s_data.begin(), from.s_data.end());
  // The sizes are set only after assign succeeds, so a throwing copy leaves `into` wholly
  // unchanged.
  into.s_w = from.s_w;
  into.s_h = from.s_h;
}

std::int64_t TUndoTraits<TBitmap32>::Bytes(const std::vector<TBitmap32>& states) {
  std::int64_t total = 0;
  for (const TBitmap32& slot : states) {
    // Four bytes per pixel; emptied slots count zero.
    total += static_cast<std::int64_t>(slot.s_data.size()) * 4;
  }
  return total;
}

const std::vector<std::int32_t>& ZoomLevels() {
  // Must stay ascending: ZoomIn and ZoomOut find neighbouring levels with upper_bound and
  // lower_bound. The range is 1% to 10000%.
  static const std::vector<std::int32_t> levels = {
      1,    2,    3,    4,    5,    6,    8,    10,   12,   15,   20,   25,
      30,   40,   50,   60,   80,   100,  200,  300,  400,  500,  600,  800,
      1000, 1200, 1600, 2000, 2500, 3000, 4000, 5000, 6000, 8000, 10000};
  return levels;
}

// The editor.

CImageEditor::CImageEditor() {
  // The colours flag makes the window paint the colour buttons on its first TakeChanges.
  StartTool(DrawKind);
  m_changes.colors = true;
}

CImageEditor::~CImageEditor() = default;

void CImageEditor::Begin(const TBitmap32& bitmap, const QString& name, bool canresize, bool hasnext,
                         bool hasprevious, bool resetzoom, const TBitmap32* ghosts) {
  // Resets the per-edit state. The zoom survives unless resetzoom is set, and XTop and YTop are
  // kept but clamped to the new picture below.
  TheName = name;
  Ghosts = ghosts != nullptr ? *ghosts : TBitmap32();
  TheBitmap = bitmap;
  CanResize = canresize;
  HasNext = hasnext;
  HasPrevious = hasprevious;
  IsChanged = false;
  SaveChanges = false;
  if (resetzoom) {
    ScaleFactor = 100;
  }
  // Emptied so no state from the previous picture can be undone into this one.
  m_undo.Clear();
  XPos = 0;
  YPos = 0;
  NextAction = 0;
  m_button = kNoButton;
  m_panning = false;
  // The tool starts afresh on the new picture (a selection or polygon of the last edit is gone).
  StartTool(DrawKind);
  ClampTop();
  m_changes.view = true;
  m_changes.colors = true;
  // Marks the whole new picture for repainting.
  DrawImage();
}

void CImageEditor::Finish() {
  // The tool's operation ends before the ring empties, so nothing pending refers to a dropped
  // state.
  Draw_End();
  m_undo.Clear();
  Ghosts = TBitmap32();
}

TBitmap32 OnionGhosts(const TBitmap32* previous, const TBitmap32* next, std::int32_t w,
                      std::int32_t h, std::int32_t percent) {
  TBitmap32 ghosts(w, h);
  // Percent is clamped to 0–100 so the alpha scaling below cannot exceed the frame's own opacity.
  const std::uint32_t scale = static_cast<std::uint32_t>(std::clamp(percent, 0, 100));
  const auto tinted = [&](const TBitmap32* frame, TColor32 tint) {
    if (frame == nullptr || frame->Empty()) {
      return;
    }
    TBitmap32 layer = *frame;
    for (TColor32& pixel : layer.s_data) {
      // Keeps each pixel's alpha scaled by the percentage and replaces its colour with the tint.
      // Example: alpha 200 at 50% gives 100 (0x64), so a previous-frame pixel becomes 0x64FF0000.
      pixel = ((pixel >> 24) * scale / 100) << 24 | tint;
    }
    ghosts.Draw(0, 0, layer, kBlendNormal);
  };
  // The previous frame is drawn first and the next frame blended over it.
  tinted(previous, 0x00FF0000u);
  tinted(next, 0x000000FFu);
  return ghosts;
}

// Tools.

void CImageEditor::StartTool(std::int32_t kind) {
  if (m_tool) {
    // The old tool's pending operation ends before it is destroyed.
    m_tool->Draw_End();
  }
  std::unique_ptr<DM_Base> tool;
  switch (kind) {
    case kToolGetColor:
      tool = std::make_unique<DM_GetColor>(*this);
      break;
    case kToolFill:
      tool = std::make_unique<DM_Fill>(*this);
      break;
    case kToolLine:
      tool = std::make_unique<DM_Line>(*this);
      break;
    case kToolRectangle:
      tool = std::make_unique<DM_Rectangle>(*this);
      break;
    case kToolEllipse:
      tool = std::make_unique<DM_Ellipse>(*this);
      break;
    case kToolRoundRect:
      tool = std::make_unique<DM_RoundRect>(*this);
      break;
    case kToolSpray:
      tool = std::make_unique<DM_Spray>(*this);
      break;
    case kToolText:
      tool = std::make_unique<DM_Text>(*this);
      break;
    case kToolErase:
      tool = std::make_unique<DM_Erase>(*this);
      break;
    case kToolPolygon:
      tool = std::make_unique<DM_Polygon>(*this);
      break;
    case kToolSelectRect:
    case kToolSelectWand:
    case kToolSelectSpray:
      tool = std::make_unique<DM_Select>(*this);
      break;
    case kToolChangeColor:
      tool = std::make_unique<DM_ChangeColor>(*this);
      break;
    default:
      // Covers kToolPaint and any unknown kind.
      tool = std::make_unique<DM_Paint>(*this);
      break;
  }
  m_tool = std::move(tool);
  // Cleared before Draw_Start so the new tool sets its own option groups.
  Groups = 0;
  m_tool->Draw_Start();
  if (auto* select = dynamic_cast<DM_Select*>(m_tool.get())) {
    // Maps 15, 16 and 17 to selection kinds 1, 2 and 3, after the tool has started.
    select->SetKind(kind - kToolSelectRect + 1);
  }
  // Always cleared; the callers that start the temporary picker set it again right after this
  // returns.
  m_tempPicker = false;
  m_changes.tool = true;
  m_changes.status = true;
}

void CImageEditor::SelectTool(std::int32_t kind) {
  if (!ToolExists(kind)) {
    return;
  }
  auto* select = dynamic_cast<DM_Select*>(m_tool.get());
  // Switching between selection kinds keeps the same DM_Select, so an existing selection survives;
  // any other switch, or leaving the temporary picker, builds a new tool.
  const bool keep =
      select != nullptr && !m_tempPicker && IsSelectKind(DrawKind) && IsSelectKind(kind);
  DrawKind = kind;
  if (keep) {
    select->SetKind(kind - kToolSelectRect + 1);
    m_changes.tool = true;
    return;
  }
  StartTool(kind);
}

void CImageEditor::Draw_End() {
  m_tool->Draw_End();
  m_button = kNoButton;
}

void CImageEditor::Draw_Update() {
  m_tool->Draw_Update();
}

std::int32_t CImageEditor::PictureX(std::int64_t x) const {
  // Example: at 200% with XTop 10, view x 5 gives (5 + 10) * 100 / 200 = 7. The result is clamped
  // so far-off points cannot overflow int32.
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(FloorDiv((x + XTop) * 100, ScaleFactor), INT32_MIN, INT32_MAX));
}

std::int32_t CImageEditor::PictureY(std::int64_t y) const {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(FloorDiv((y + YTop) * 100, ScaleFactor), INT32_MIN, INT32_MAX));
}

std::int32_t CImageEditor::Snap(std::int32_t c, std::int32_t g, bool press) const {
  if (!Grid.snap || g <= 1) {
    return c;
  }
  // A press snaps to the nearest grid line and a move to the cell it lies in. Example with g 8 and
  // c 13: press gives 2 * 8 = 16, move gives 1 * 8 = 8.
  const double cells =
      press ? std::nearbyint(static_cast<double>(c) / g) : std::floor(static_cast<double>(c) / g);
  return static_cast<std::int32_t>(std::clamp<double>(cells * g, static_cast<double>(INT32_MIN),
                                                      static_cast<double>(INT32_MAX)));
}

void CImageEditor::MouseDown(std::int32_t button, std::uint32_t shift, std::int32_t x,
                             std::int32_t y) {
  // The middle button only pans: it records the start point and scroll offset, and the tool never
  // sees it.
  if (button == 2) {
    m_panning = true;
    m_panX = x;
    m_panY = y;
    m_panXTop = XTop;
    m_panYTop = YTop;
    return;
  }
  const std::int32_t px = Snap(PictureX(x), Grid.hsize, true);
  const std::int32_t py = Snap(PictureY(y), Grid.vsize, true);
  XPos = px;
  YPos = py;
  // Ctrl on a press swaps in the picker before the press reaches the tool, so that click picks a
  // colour.
  if ((shift & kCtrl) != 0 && CtrlPicks(DrawKind) && !m_tempPicker) {
    StartTool(kToolGetColor);
    m_tempPicker = true;
  }
  // A second button pressed while one is held never reaches the tool.
  if (m_button == kNoButton) {
    m_button = button == 1 ? kRightButton : kLeftButton;
    m_tool->Draw_Down(m_button, shift, px, py);
  }
  m_changes.status = true;
}

void CImageEditor::MouseMove(std::uint32_t buttons, std::uint32_t shift, std::int32_t x,
                             std::int32_t y) {
  // The scroll moves against the mouse. Example: started at x 100 with XTop 50, the mouse at 80
  // gives XTop 70 before clamping.
  if (m_panning) {
    SetScroll(m_panX + m_panXTop - x, m_panY + m_panYTop - y);
    return;
  }
  const std::int32_t px = Snap(PictureX(x), Grid.hsize, false);
  const std::int32_t py = Snap(PictureY(y), Grid.vsize, false);
  XPos = px;
  YPos = py;
  // A release that was missed, for example outside the window, is detected from the held-button
  // bits (1 left, 2 right) and delivered as a MouseUp first.
  if ((m_button == kLeftButton && (buttons & 1u) == 0) ||
      (m_button == kRightButton && (buttons & 2u) == 0)) {
    MouseUp(m_button, shift, x, y);
  }
  // Ctrl toggles the picker only while no button is down, so a drag is never interrupted by a tool
  // swap.
  if (m_button == kNoButton) {
    if ((shift & kCtrl) != 0 && CtrlPicks(DrawKind) && !m_tempPicker) {
      StartTool(kToolGetColor);
      m_tempPicker = true;
    } else if ((shift & kCtrl) == 0 && m_tempPicker) {
      StartTool(DrawKind);
    }
  }
  // The tool also gets moves with no button down (m_button is kNoButton) for previews and hints.
  m_tool->Draw_Move(m_button, shift, px, py);
  m_changes.status = true;
}

void CImageEditor::MouseUp(std::int32_t button, std::uint32_t shift, std::int32_t x,
                           std::int32_t y) {
  // Any release ends panning, including one that does not match a tool press.
  m_panning = false;
  // Maps like MouseDown; values already in tool terms pass through and must match the held button.
  const std::int32_t which = button == 1 ? kRightButton : button == 0 ? kLeftButton : button;
  if (m_button == kNoButton || which != m_button) {
    return;
  }
  const std::int32_t px = Snap(PictureX(x), Grid.hsize, true);
  const std::int32_t py = Snap(PictureY(y), Grid.vsize, true);
  const std::int32_t state = m_button;
  // Cleared before Draw_Up, so the tool sees no button held while it finishes.
  m_button = kNoButton;
  m_tool->Draw_Up(state, shift, px, py);
  m_changes.status = true;
}

bool CImageEditor::Key(QChar key, bool escape) {
  if (escape) {
    Draw_End();
    return true;
  }
  // Digits and backspace (8) are left to the controls; any other key is consumed even when it
  // selects no tool.
  if (key.isDigit() || key == QChar(8)) {
    return false;
  }
  if (const std::int32_t kind = ToolOfKey(key); kind != 0) {
    SelectTool(kind);
  }
  return true;
}

// Colours.

void CImageEditor::SetColor(bool right, platform::TColor color) {
  (right ? RightColor : LeftColor) = Color32FromColor(color, static_cast<std::uint8_t>(ColorAlpha));
  m_changes.colors = true;
  Draw_Update();
}

void CImageEditor::SetColor32(bool right, TColor32 color) {
  (right ? RightColor : LeftColor) = color;
  // The colour's own alpha becomes the shared opacity and is applied to both colours.
  SetAlpha(Alpha32(color));
}

void CImageEditor::SetAlpha(std::int32_t alpha) {
  ColorAlpha = std::clamp(alpha, 0, 255);
  // Both colours always share one alpha. Example: alpha 128 puts 0x80 in the top byte of each.
  const TColor32 a = static_cast<TColor32>(ColorAlpha) << 24;
  LeftColor = (LeftColor & 0x00FFFFFFu) | a;
  RightColor = (RightColor & 0x00FFFFFFu) | a;
  m_changes.colors = true;
  Draw_Update();
}

// What the tools call.

bool CImageEditor::Backup_Save() {
  // On failure the user is told and false is returned; the caller must then skip its change.
  if (m_undo.Save(TheBitmap)) {
    return true;
  }
  platform::Ui::Current().Message(
      QStringLiteral("There is not enough memory to keep the undo state, so the change was not "
                     "made."),
      platform::Ui::MessageKind::Error);
  return false;
}

void CImageEditor::Changed(const TRect32& r) {
  // Clips the inclusive rectangle to the picture and accumulates it until TakeChanges. On an empty
  // picture the clipped rectangle is empty and nothing is recorded.
  const TRect32 c{std::max(r.Left, 0), std::max(r.Top, 0), std::min(r.Right, TheBitmap.s_w - 1),
                  std::min(r.Bottom, TheBitmap.s_h - 1)};
  if (!RectEmpty(c)) {
    m_changes.picture = RectUnion(m_changes.picture, c);
  }
}

void CImageEditor::DrawImagePart(const TRect32& r) {
  Changed(r);
}

void CImageEditor::DrawImage() {
  Changed({0, 0, TheBitmap.s_w - 1, TheBitmap.s_h - 1});
}

// The snapshot is the state the last Save kept. A snapshot of a different size, such as after a
// resize, is never copied.
void CImageEditor::RestoreFromSnapshot(const TRect32& r) {
  const TBitmap32& snapshot = Snapshot();
  if (RectEmpty(r) || snapshot.s_w != TheBitmap.s_w || snapshot.s_h != TheBitmap.s_h) {
    return;
  }
  // The rectangle is inclusive, hence the + 1 on width and height.
  TheBitmap.DrawPart(r.Left, r.Top, snapshot, r.Left, r.Top, r.Right - r.Left + 1,
                     r.Bottom - r.Top + 1, kBlendCopy);
  Changed(r);
}

RViewChanges CImageEditor::TakeChanges() {
  // Returns everything accumulated since the last call and starts afresh.
  RViewChanges changes = m_changes;
  m_changes = RViewChanges();
  return changes;
}

// Undo.

void CImageEditor::Undo() {
  // The tool's operation ends first so it does not continue over the restored state. The view is
  // flagged only when the size changed, and the picture counts as changed even when undoing back
  // to the loaded state.
  Draw_End();
  const std::int32_t w = TheBitmap.s_w;
  const std::int32_t h = TheBitmap.s_h;
  if (!m_undo.Undo(TheBitmap)) {
    return;
  }
  m_changes.view = m_changes.view || w != TheBitmap.s_w || h != TheBitmap.s_h;
  IsChanged = true;
  DrawImage();
}

void CImageEditor::Redo() {
  // Mirrors Undo for the opposite direction.
  Draw_End();
  const std::int32_t w = TheBitmap.s_w;
  const std::int32_t h = TheBitmap.s_h;
  if (!m_undo.Redo(TheBitmap)) {
    return;
  }
  m_changes.view = m_changes.view || w != TheBitmap.s_w || h != TheBitmap.s_h;
  IsChanged = true;
  DrawImage();
}

// The view.

std::int64_t CImageEditor::ZoomedWidth() const {
  // Rounded, so a 3-pixel side at 15% gives llround(0.45) = 0.
  return std::llround(static_cast<double>(TheBitmap.s_w) * ScaleFactor / 100.0);
}

std::int64_t CImageEditor::ZoomedHeight() const {
  return std::llround(static_cast<double>(TheBitmap.s_h) * ScaleFactor / 100.0);
}

void CImageEditor::SetViewSize(std::int32_t w, std::int32_t h) {
  // At least 1, so ZoomTo's centre and ClampTop stay meaningful before the view reports its size.
  m_viewW = std::max(w, 1);
  m_viewH = std::max(h, 1);
  ClampTop();
}

void CImageEditor::ClampTop() {
  // The largest scroll is the zoomed size minus the view size, or 0 when the picture fits.
  XTop = std::clamp<std::int64_t>(XTop, 0, std::max<std::int64_t>(0, ZoomedWidth() - m_viewW));
  YTop = std::clamp<std::int64_t>(YTop, 0, std::max<std::int64_t>(0, ZoomedHeight() - m_viewH));
}

void CImageEditor::SetScroll(std::int64_t xtop, std::int64_t ytop) {
  XTop = xtop;
  YTop = ytop;
  ClampTop();
  m_changes.view = true;
}

void CImageEditor::SetTopPosition(std::int64_t x, std::int64_t y) {
  // Converts a picture pixel into the screen-pixel scroll offset at the current zoom.
  SetScroll(FloorDiv(x * ScaleFactor, 100), FloorDiv(y * ScaleFactor, 100));
}

bool CImageEditor::CanZoomIn() const {
  const auto& levels = ZoomLevels();
  const auto next = std::upper_bound(levels.begin(), levels.end(), ScaleFactor);
  if (next == levels.end()) {
    return false;
  }
  // Scroll ranges are ints.
  const double w = static_cast<double>(TheBitmap.s_w) * *next / 100.0;
  const double h = static_cast<double>(TheBitmap.s_h) * *next / 100.0;
  // Leaves a margin of half the int range for the view's scroll ranges.
  return std::max(w, h) < static_cast<double>(INT_MAX / 2);
}

bool CImageEditor::CanZoomOut() const {
  return ScaleFactor > ZoomLevels().front();
}

void CImageEditor::ZoomTo(std::int32_t zoom, std::int32_t a, std::int32_t b) {
  if (a < 0 || b < 0 || a >= m_viewW || b >= m_viewH) {
    a = m_viewW / 2;
    b = m_viewH / 2;
  }
  // Example: a 100, XTop 0, zoom 100% to 200%: px is 100, the new top is 100 - 50 = 50 picture
  // pixels, or XTop 100, and (100 + 100) * 100 / 200 is again pixel 100 under the point.
  const std::int64_t px = FloorDiv((a + XTop) * 100, ScaleFactor);
  const std::int64_t py = FloorDiv((b + YTop) * 100, ScaleFactor);
  ScaleFactor = zoom;
  m_changes.view = true;
  SetTopPosition(px - FloorDiv(std::int64_t{a} * 100, zoom),
                 py - FloorDiv(std::int64_t{b} * 100, zoom));
  DrawImage();
}

void CImageEditor::ZoomIn(std::int32_t a, std::int32_t b) {
  if (!CanZoomIn()) {
    return;
  }
  const auto& levels = ZoomLevels();
  // The first level strictly above the current one; a factor not in the list, such as 7, steps to
  // 8.
  ZoomTo(*std::upper_bound(levels.begin(), levels.end(), ScaleFactor), a, b);
}

void CImageEditor::ZoomOut(std::int32_t a, std::int32_t b) {
  if (!CanZoomOut()) {
    return;
  }
  const auto& levels = ZoomLevels();
  // The last level below the current one: 8 and 7 both go to 6. CanZoomOut guarantees a level lies
  // below, so prev is valid.
  ZoomTo(*std::prev(std::lower_bound(levels.begin(), levels.end(), ScaleFactor)), a, b);
}

void CImageEditor::NoZoom() {
  ScaleFactor = 100;
  ClampTop();
  m_changes.view = true;
  DrawImage();
}

void CImageEditor::Wheel(std::int32_t delta, std::int32_t a, std::int32_t b) {
  // Remainders are kept between calls: two deltas of 60 make one zoom step.
  m_wheel += delta;
  while (m_wheel >= 120) {
    m_wheel -= 120;
    ZoomIn(a, b);
  }
  while (m_wheel <= -120) {
    m_wheel += 120;
    ZoomOut(a, b);
  }
}

bool CImageEditor::GridVisible() const {
  // Cell size times percent of at least 400 means at least 4 screen pixels. Example: size 2 at
  // 200%.
  return ShowGrid && std::int64_t{Grid.hsize} * ScaleFactor >= 400 &&
         std::int64_t{Grid.vsize} * ScaleFactor >= 400;
}

QStringList CImageEditor::StatusTexts() const {
  // Decimal units at 4 bytes per pixel. Example: 1500000 bytes shows as 1.5 MB; below 1000000 it
  // shows whole KB.
  const std::int64_t m = std::int64_t{TheBitmap.s_w} * TheBitmap.s_h * 4;
  const QString memory =
      m < 1000000
          ? QStringLiteral(" Memory: %1 KB").arg(m / 1000)
          : QStringLiteral(" Memory: %1.%2 MB").arg(m / 1000000).arg((m % 1000000) / 100000);
  return {DrawHint, QStringLiteral(" (%1,%2)").arg(XPos).arg(YPos),
          QStringLiteral(" Zoom: %1%").arg(ScaleFactor),
          QStringLiteral(" Size: %1 x %2").arg(TheBitmap.s_w).arg(TheBitmap.s_h), memory};
}

// Commands.

bool CImageEditor::Change(const std::function<void(TBitmap32&)>& apply) {
  Draw_End();
  // The undo state is taken before the edit, so every command made through Change is undoable.
  if (!Backup_Save()) {
    return false;
  }
  const std::int32_t w = TheBitmap.s_w;
  const std::int32_t h = TheBitmap.s_h;
  // Length and allocation errors from the edit are shown as the too-large message and give false.
  try {
    apply(TheBitmap);
  } catch (const std::length_error&) {
    platform::Ui::Current().Message(kTooLarge, platform::Ui::MessageKind::Error);
    return false;
  } catch (const std::bad_alloc&) {
    platform::Ui::Current().Message(kTooLarge, platform::Ui::MessageKind::Error);
    return false;
  }
  // A size change flags the view and reclamps the scroll.
  m_changes.view = m_changes.view || w != TheBitmap.s_w || h != TheBitmap.s_h;
  ClampTop();
  IsChanged = true;
  DrawImage();
  return true;
}

std::pair<std::int32_t, std::int32_t> CImageEditor::NewImageDefaults() const {
  // 64 x 64 is offered when there is no picture yet.
  return {TheBitmap.s_w > 0 ? TheBitmap.s_w : 64, TheBitmap.s_h > 0 ? TheBitmap.s_h : 64};
}

bool CImageEditor::NewImage(std::optional<std::pair<std::int32_t, std::int32_t>> size) {
  std::int32_t w = TheBitmap.s_w;
  std::int32_t h = TheBitmap.s_h;
  // A fixed-size picture ignores the answer and stays at its size; a resizable one needs a
  // positive, allowed size.
  if (CanResize) {
    if (!size || size->first <= 0 || size->second <= 0) {
      return false;
    }
    if (!PictureSizeAllowed(size->first, size->second)) {
      platform::Ui::Current().Message(kTooLarge, platform::Ui::MessageKind::Error);
      return false;
    }
    w = size->first;
    h = size->second;
  }
  // A blank picture of the chosen size replaces the current one, undoably.
  return Change([w, h](TBitmap32& bm) { bm = TBitmap32(w, h); });
}

void CImageEditor::ReplaceImage(const TBitmap32& picture) {
  Change([&picture](TBitmap32& bm) { bm = picture; });
}

void CImageEditor::EraseToLeftColor() {
  // Kind 10 fills the whole picture with the left colour, replacing the pixels rather than
  // blending.
  ChangeImage(10, 0, 0, 0, 0, LeftColor);
}

bool CImageEditor::CanCut() const {
  // Cut, copy and delete exist only while the selection tool has something to cut.
  const auto* select = dynamic_cast<const DM_Select*>(m_tool.get());
  return select != nullptr && select->CanCut();
}

void CImageEditor::Cut() {
  if (auto* select = dynamic_cast<DM_Select*>(m_tool.get()); select && select->CanCut()) {
    select->CutCopy(true);
  }
}

void CImageEditor::Copy() {
  if (auto* select = dynamic_cast<DM_Select*>(m_tool.get()); select && select->CanCut()) {
    select->CutCopy(false);
  }
}

void CImageEditor::DeleteSelection() {
  if (auto* select = dynamic_cast<DM_Select*>(m_tool.get()); select && select->CanCut()) {
    select->Delete();
  }
}

void CImageEditor::Paste() {
  // Paste switches to rectangle selection first; an active selection tool is kept rather than
  // rebuilt.
  SelectTool(kToolSelectRect);
  if (auto* select = dynamic_cast<DM_Select*>(m_tool.get())) {
    select->Paste();
  }
}

void CImageEditor::PasteBitmap(const TBitmap32& picture) {
  SelectTool(kToolSelectRect);
  if (auto* select = dynamic_cast<DM_Select*>(m_tool.get())) {
    select->PasteBitmap(picture);
  }
}

void CImageEditor::SelectAll() {
  // The current operation ends before the selection tool takes over.
  Draw_End();
  SelectTool(kToolSelectRect);
  if (auto* select = dynamic_cast<DM_Select*>(m_tool.get())) {
    select->SelectAll();
  }
}

void CImageEditor::SetAlphaFrom(const TBitmap32& mask) {
  if (mask.Empty()) {
    return;
  }
  Change([&mask](TBitmap32& bm) {
    // The mask is stretched on a copy so the caller's mask keeps its size.
    TBitmap32 stretched = mask;
    stretched.Stretch(bm.s_w, bm.s_h, 3);
    MultiplyAlphaByMask(bm, stretched);
  });
}

std::optional<TChangeKind> CImageEditor::ChangeKindOf(std::int32_t kind) {
  // Kinds 5, 6, 7 and 10 are not effects; ChangeImage handles them itself.
  switch (kind) {
    case 1:
      return TChangeKind::Shift;
    case 2:
      return TChangeKind::MirrorFlip;
    case 3:
      return TChangeKind::Rotate;
    case 4:
      return TChangeKind::Scale;
    case 8:
      return TChangeKind::Skew;
    case 12:
      return TChangeKind::BlackAndWhite;
    case 13:
      return TChangeKind::Colorize;
    case 14:
      return TChangeKind::ColorizePartial;
    case 15:
      return TChangeKind::ValueSaturation;
    case 16:
      return TChangeKind::Invert;
    case 17:
      return TChangeKind::Opaque;
    case 18:
      return TChangeKind::MakeTransparent;
    case 19:
      return TChangeKind::SmoothEdges;
    case 20:
      return TChangeKind::Opacity;
    case 21:
      return TChangeKind::Fade;
    case 22:
      return TChangeKind::Blur;
    case 23:
      return TChangeKind::Outline;
    case 24:
      return TChangeKind::Shadow;
    case 25:
      return TChangeKind::Glow;
    case 26:
      return TChangeKind::Buttonize;
    case 27:
      return TChangeKind::Sharpen;
    default:
      return std::nullopt;
  }
}

void CImageEditor::ChangeImage(std::int32_t kind, std::int32_t val1, std::int32_t val2,
                               std::int32_t val3, std::int32_t, TColor32 col) {
  // With no picture every kind does nothing.
  if (!HasPicture()) {
    return;
  }
  if (const std::optional<TChangeKind> effect = ChangeKindOf(kind)) {
    // An effect on a large picture takes long enough to need a sign of life; the window also
    // keeps the main window from taking input meanwhile.
    std::optional<platform::ScopedProgress> progress;
    // The progress window lives only inside this block and closes when the effect returns.
    if (std::int64_t{TheBitmap.s_w} * TheBitmap.s_h >= kLongEffectPixels) {
      progress.emplace(ChangeTitle(*effect));
    }
    // The effect settings are read when the edit runs.
    Change([effect](TBitmap32& bm) { ApplyChange(bm, *effect, ChangeSettings()); });
    if (progress) {
      progress->Step(100);
    }
    return;
  }
  switch (kind) {
    case 5:
    case 6:
      // Kind 5 resizes and kind 6 stretches, to val1 x val2 with val3 as the mode.
      if (!PictureSizeAllowed(val1, val2)) {
        platform::Ui::Current().Message(kTooLarge, platform::Ui::MessageKind::Error);
        return;
      }
      Change([=](TBitmap32& bm) {
        kind == 5 ? bm.Resize(val1, val2, val3, kTransparent32) : bm.Stretch(val1, val2, val3);
      });
      break;
    case 7:
      // Negative crop values are raised to 0.
      Change([val1](TBitmap32& bm) { bm.Crop(std::max(val1, 0)); });
      break;
    case 10:
      Change([col](TBitmap32& bm) { bm.Fill(col, kBlendCopy); });
      break;
    default:
      break;
  }
}

void CImageEditor::ApplyGradient() {
  if (HasPicture()) {
    // Like the effects, the gradient takes its settings from ChangeSettings and is undoable.
    Change([](TBitmap32& bm) { ApplyChange(bm, TChangeKind::Gradient, ChangeSettings()); });
  }
}

void CImageEditor::CloseSaving(std::int32_t nextaction) {
  // Setting SaveChanges keeps MayClose from asking; NextAction tells the caller which picture
  // comes next.
  SaveChanges = true;
  NextAction = nextaction;
}

bool CImageEditor::MayClose() {
  Draw_End();
  // Only an unsaved change asks; Yes also sets SaveChanges, No closes without saving, and Cancel
  // keeps the window open.
  if (IsChanged && !SaveChanges) {
    switch (
        platform::Ui::Current().AskYesNoCancel(QStringLiteral("Save the changes to the image?"))) {
      case platform::Ui::Answer::Cancel:
        return false;
      case platform::Ui::Answer::Yes:
        SaveChanges = true;
        break;
      case platform::Ui::Answer::No:
        break;
    }
  }
  return true;
}

bool CImageEditor::WantsTimer() const {
  const auto* select = dynamic_cast<const DM_Select*>(m_tool.get());
  // True only while the selection tool is in mode 1 or 5.
  return select != nullptr && (select->selmode == 1 || select->selmode == 5);
}

void CImageEditor::TimerTick() {
  // Ticks reach the selection tool only; other tools ignore them.
  if (auto* select = dynamic_cast<DM_Select*>(m_tool.get())) {
    select->DoTimer();
  }
}

}  // namespace imaging
