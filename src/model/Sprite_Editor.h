#pragma once

#include "imaging/Bitmap32_Class.h"
#include "imaging/Image_Change.h"
#include "imaging/Image_Editor.h"
#include "model/Picture_Watch.h"
#include "model/Sprite_Class.h"
#include "model/Sprite_Edit.h"
#include "platform/Platform_Ui.h"
#include "platform/Support_Color.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace imaging {

// The states of the sprite editor's ring share their images with each other and with the
// working copy, so a state is a list of references, and the budget counts each image once
// however many states hold it.
template <>
struct TUndoTraits<model::TEditSprite> {
  static void Capture(model::TEditSprite& into, const model::TEditSprite& from) { into = from; }
  static std::int64_t Bytes(const std::vector<model::TEditSprite>& states) {
    return model::TEditSprite::DistinctBytes(states);
  }
};

}  // namespace imaging

namespace model {

// The strip dialog's values, kept for the program run (StripSettings). The caller sets the
// width and height before each use; OK stores the rest.
struct RStripSettings {
  std::int32_t number = 1;
  std::int32_t perRow = 1;
  std::int32_t width = 32;
  std::int32_t height = 32;
  std::int32_t xOffset = 0;  // pixels
  std::int32_t yOffset = 0;
  std::int32_t xCell = 0;  // whole cells skipped
  std::int32_t yCell = 0;
  std::int32_t xSeparation = 0;
  std::int32_t ySeparation = 0;
  friend bool operator==(const RStripSettings&, const RStripSettings&) = default;
};
RStripSettings& StripSettings();
inline constexpr std::int32_t kStripMost = 100000;
// Number, per row, width and height brought into 1..kStripMost, the others to 0 or more.
RStripSettings ValidStrip(RStripSettings s);

// Cell k of a strip; positions in 64 bits, since offsets and cell counts multiply.
struct RStripCell {
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::int32_t w = 0;
  std::int32_t h = 0;
  friend bool operator==(const RStripCell&, const RStripCell&) = default;
};
RStripCell StripCell(const RStripSettings& s, std::int32_t k);
// A press (or drag) on the strip picture puts the first cell at the pointer.
void StripPress(RStripSettings& s, std::int32_t x, std::int32_t y);
// One image per cell, copied from `picture`; what lies outside it is transparent. Throws
// std::length_error when the images would pass the caps of TEditSprite.
TEditSprite CutStrip(const imaging::TBitmap32& picture, const RStripSettings& s);

// The file Save as PNG writes `count` > 1 frames to, so that the import reads as many back: the
// number after the first "_strip" of the base name (any case) set to `count`, or, without one,
// "_strip" + count + ".png" in place of the extension. The folder is left as it is.
QString StripFileName(const QString& fname, std::int32_t count);

// AddPosition besides the placement codes 0..8 (3 × size choice + placement choice).
inline constexpr std::int32_t kPlacementAsk = -2;
inline constexpr std::int32_t kPlacementCancelled = -1;
// Whether adding `added` to a non-empty `target` needs a placement: some size differs.
bool PlacementNeeded(const TEditSprite& target, const TEditSprite& added);
// The images of `added` put into `target` before image `ind` (appended when `ind` is past the
// end; a negative `ind` counts as 0), every image first brought to the common size of placement
// `code`. False, nothing changed, for a code outside 0..8 when a placement is needed. Throws
// std::length_error, nothing changed, past the caps.
bool MergeSprite(TEditSprite& target, const TEditSprite& added, std::int32_t ind,
                 std::int32_t code);

// The origin kept when the canvas goes from w x h to nw x nh with the picture placed at
// `position` (1..9 as on a numeric keypad; other values count as 5).
std::pair<std::int32_t, std::int32_t> KeptOrigin(std::int32_t x, std::int32_t y, std::int32_t w,
                                                 std::int32_t h, std::int32_t nw, std::int32_t nh,
                                                 std::int32_t position);

// The commands of the Animation menu.
enum class TAnimation : std::int32_t {
  SetLength,
  Stretch,
  Reverse,
  AddReverse,
  Translate,
  RotateClockwise,
  RotateCounterClockwise,
  Colorize,
  Fade,
  Disappear,
  Shrink,
  Grow,
  Flatten,
  Raise,
  Overlay,
  Morph,
};

// What one animation command was asked with.
struct RAnimation {
  TAnimation kind = TAnimation::SetLength;
  std::int32_t frames = 0;
  std::int32_t dx = 0;  // Translate
  std::int32_t dy = 0;
  double degrees = 360;  // Rotate
  std::int32_t hue = 0;  // Colorize
  bool shiftHue = false;
  imaging::TColor32 color = 0xFF000000u;  // Fade; made opaque
  // Shrink and Grow: 5 centre, 4 left, 6 right, 8 top, 2 bottom; Flatten and Raise the last four.
  std::int32_t anchor = 5;
  const TEditSprite* other = nullptr;  // Overlay and Morph
};
// The new frames, origin kept; none when the command's condition fails (too few frames, an
// anchor it does not have, no other sprite or one without images). `progress` follows each
// frame made. Throws std::length_error before making anything past the caps.
std::optional<TEditSprite> BuildAnimation(const TEditSprite& src, const RAnimation& a,
                                          const TFrameProgress& progress = {});

// The picture files a working copy was read from, and how to read them again, so that the
// sprite can follow them once the editor hands it back.
struct RLoadedFrom {
  QStringList files;
  CPictureWatch::Reader reader;
};

// The picture file a strip was cut from, and how to read the picture again.
struct RPictureFrom {
  QString file;
  std::function<std::optional<imaging::TBitmap32>()> read;
};

// What the window must bring up to date after a call into the editor; taken (and reset) with
// CSpriteEditor::TakeChanges.
struct RSpriteChanges {
  bool list = false;       // the images: every icon anew
  bool selection = false;  // ImageIndex
  bool status = false;     // status bar and buttons
  bool title = false;
};

// The resize dialog's values, kept between uses. The editor sets width and height to the
// sprite's size before asking; OK gives the new size and the rest.
struct RSpriteResize {
  std::int32_t width = 32;
  std::int32_t height = 32;
  std::int32_t corner = 5;   // Resize Canvas: 1..9 as on a numeric keypad
  std::int32_t quality = 2;  // Stretch: 1..5
  bool maintainOrigin = false;
};

// One menu command: `name` identifies it to Run and Enabled; `menu` is one of "File", "Edit",
// "Transform", "Images", "Animation"; `submenu` the caption of a submenu or empty.
struct RSpriteCommand {
  std::string name;
  QString menu;
  QString submenu;
  QString caption;
  QString shortcut;  // portable QKeySequence text, or empty
};

// The sprite editor's logic: the working copy of one opening, its undo ring, the preview and
// every command. The window (TSpriteEditorForm) shows the list, preview and status, forwards
// commands by name, and answers the hooks below with its dialogs; nothing here needs a display.
// Questions, prompts, messages and progress go through platform::Ui.
//
// Every command that changes the working copy works on a copy and commits it together with one
// undo state, so a command that is cancelled or fails leaves the working copy, the undo ring
// and IsChanged as they were. A result past the caps is told as "Sprite is too large to create.".
class CSpriteEditor {
 public:
  CSpriteEditor();

  // One opening.
  TEditSprite TheSprite;
  QString SpriteName;
  std::int32_t ImageIndex = -1;  // −1 none; kept within −1 .. count − 1
  bool IsChanged = false;
  bool SaveChanges = false;
  std::int32_t AddPosition = kPlacementAsk;
  imaging::TRect32 CropRect = imaging::kNoRect32;

  // The preview; colour, index, background and stretching reset at every opening.
  platform::TColor PreviewColor{128, 128, 128};
  std::int32_t PreviewIndex = 0;
  std::int32_t PreviewBackground = -1;  // background resource, −1 none
  bool PreviewStretch = false;
  std::int32_t PreviewSpeed = 30;  // 1..1000
  // The onion skin: the preview holds the current image over its neighbours, and the image
  // editor shows them under it. Display only.
  bool OnionSkin = false;
  std::int32_t OnionPercent = 30;

  // Set while the working copy is exactly what Create from File or Create from Strip read: any
  // later change, undo or redo clears it.
  std::optional<RLoadedFrom> LoadedFrom;
  // Frames handed to an outside image editor that returned at once, with the files it may still
  // save into; emptied at every opening.
  std::vector<std::pair<std::int32_t, QString>> KeptFrameFiles;

  // Kept for the run.
  RSpriteResize ResizeRequest;
  imaging::TColor32 FadeColor = 0xFF000000u;
  // Work on several frames shows progress per frame from this many pixels on.
  std::int64_t ProgressPixels = std::int64_t{1} << 20;

  // Hooks the window sets; tests answer them directly. An unset hook answers Cancel.
  // The image editor (imaging::EditImage); `ghosts` is the frame's onion skin or null.
  std::function<bool(imaging::TBitmap32& bitmap, const QString& name, bool canresize,
                     std::int32_t& nextaction, bool hasnext, bool hasprevious, bool resetzoom,
                     const imaging::TBitmap32* ghosts)>
      EditImage;
  // Hides (false) and shows (true) the editor's window around the edit of single images.
  std::function<void(bool visible)> ShowEditor;
  // The placement dialog: 0..8, or −1 for Cancel.
  std::function<std::int32_t()> AskPlacement;
  // The effect dialog on `picture`; true for OK with imaging::ChangeSettings() stored, whose
  // applyToAll holds the check box when `askApplyToAll`.
  std::function<bool(imaging::TChangeKind kind, const imaging::TBitmap32& picture,
                     bool askApplyToAll)>
      AskEffect;
  // The resize dialog titled "Resize" (position shown) or "Stretch Images" (quality shown), with
  // "Maintain &origin"; true for OK with `request` updated.
  std::function<bool(RSpriteResize& request, bool stretch)> AskResize;
  // The strip dialog "Loading a strip image" on `picture`; true for OK with `settings` updated.
  std::function<bool(const imaging::TBitmap32& picture, RStripSettings& settings)> AskStrip;
  // The colour dialog.
  std::function<std::optional<platform::TColor>(platform::TColor initial)> ChooseColor;
  // The picture dialogs; `folder` is where they start and receives the chosen file's folder.
  // Given `from`, the sprite dialog tells which files it read and how to read them again.
  std::function<std::optional<CSprite>(QString& folder, RLoadedFrom* from)> LoadSprite;
  // Given `from`, the picture dialog tells the file it read and how to read it again.
  std::function<std::optional<imaging::TBitmap32>(QString& folder, RPictureFrom* from)> LoadImage;
  // The resource chooser over the backgrounds, "No background" first: −1 for it, else the
  // chosen index; none for Cancel.
  std::function<std::optional<std::int32_t>(std::int32_t current)> ChooseBackground;
  // The transparency settings dialog; true for OK.
  std::function<bool()> AskTransparency;
  // The clipboard, as 32-bit pictures already taken from device bitmaps.
  std::function<bool()> ClipboardHasBitmap;
  std::function<std::optional<imaging::TBitmap32>()> ReadClipboard;
  std::function<void(const imaging::TBitmap32&)> WriteClipboard;

  // Opening: a copy of the sprite's images and origin, everything of one opening reset.
  void Begin(const CSprite& sprite, const QString& name);
  // Closing: when changed and left saving, the sprite takes the working copy (its box measured
  // anew) and the result is true. The undo ring and the working copy are emptied.
  bool Finish(CSprite& sprite);
  QString Title() const { return QStringLiteral("Sprite Editor: ") + SpriteName; }
  // Whether the window may close; asks "Save the changes to the sprite?" when changed and no
  // saving command was chosen.
  bool MayClose();
  // "Close Saving Changes": the window closes after it.
  void CloseSaving() { SaveChanges = true; }

  // The list, status and buttons.
  static QString ImageCaption(std::int32_t index);
  QStringList StatusTexts() const;
  void Select(std::int32_t index);
  bool HasImages() const { return !TheSprite.Empty(); }
  bool HasCurrent() const { return TheSprite.InRange(ImageIndex); }
  bool CanUndo() const { return m_undo.CanUndo(); }
  bool CanRedo() const { return m_undo.CanRedo(); }
  bool CanPaste() const { return ClipboardHasBitmap && ClipboardHasBitmap(); }
  bool CanMoveLeft() const { return HasCurrent() && ImageIndex > 0; }
  bool CanMoveRight() const { return HasCurrent() && ImageIndex < TheSprite.Count() - 1; }
  RSpriteChanges TakeChanges();
  void NoteList() { m_changes.list = true; }

  // The menu commands by name, in menu order; Run does nothing (false) when the command is not
  // enabled. Enabled is also what the window shows on buttons and menu items.
  static const std::vector<RSpriteCommand>& Commands();
  bool Run(std::string_view name);
  bool Enabled(std::string_view name) const;

  // The commands. Each returns true when the working copy changed (Copy and Save as PNG when
  // they wrote something); those that ask do so through the hooks and platform::Ui.
  bool NewSprite();
  bool NewSprite(std::int32_t w, std::int32_t h);
  bool CreateFromFile();
  bool AddFromFile();
  bool SaveAsPng();
  bool CreateFromStrip();
  bool AddFromStrip();
  bool Undo();
  bool Redo();
  bool Cut();
  bool Copy();
  bool Paste();
  // Paste of a picture already read: inserted before the current image, which stays current.
  bool PasteBitmap(const imaging::TBitmap32& picture);
  bool Delete();
  bool MoveLeft();
  bool MoveRight();
  bool AddEmpty();
  bool InsertEmpty();
  // The edit loop over EditImage, from the current image.
  bool EditCurrent();
  bool SetTransparencyBackground();
  // The effect dialog on the current image (the first when none is), then ApplyEffect.
  bool Effect(imaging::TChangeKind kind);
  // The effect with imaging::ChangeSettings() on all images or on the current (else the first).
  bool ApplyEffect(imaging::TChangeKind kind, bool doall);
  bool ResizeCanvas();
  bool ResizeCanvas(const RSpriteResize& request);
  bool StretchImages();
  bool StretchImages(const RSpriteResize& request);
  bool Crop();
  bool Crop(std::int32_t border);
  bool CycleLeft();
  bool CycleRight();
  bool SetAlphaFromFile();
  bool SetAlphaFrom(const imaging::TBitmap32& mask);
  // The animation command asking as the menu does (`anchor` for the Shrink, Grow, Flatten and
  // Raise submenus).
  bool Animate(TAnimation kind, std::int32_t anchor = 5);
  // The same with everything already answered.
  bool CreateSprite(const RAnimation& a);
  // Merges `spr` before image `ind`, the placement taken from AddPosition (asked when it is
  // kPlacementAsk, so one command asks at most once). An empty working copy becomes `spr`.
  bool AddASprite(const TEditSprite& spr, std::int32_t ind);

  // The neighbours of image `index` tinted for the onion skin.
  imaging::TBitmap32 OnionGhostsOf(std::int32_t index) const;
  // The preview: milliseconds between frames; the next frame over the colour and the
  // background picture (tiled, or stretched to the sprite's size with PreviewStretch). With the
  // onion skin it stays on the current image (the first when none is) over its neighbours.
  std::int32_t PreviewInterval() const;
  imaging::TBitmap32 PreviewFrame(const imaging::TBitmap32* background);
  bool ChoosePreviewColor();
  bool ChoosePreviewBackground();

  imaging::TUndoRing<TEditSprite>& UndoRing() { return m_undo; }

 private:
  bool Change(const std::function<bool(TEditSprite&)>& apply);
  void AfterStateChange();
  // After an undo or redo (`done` when there was one): the selection and the changed state.
  bool Restored(bool done);
  void TooLarge() const;
  TFrameProgress StartProgress(std::optional<platform::ScopedProgress>& scope, const QString& text,
                               std::int64_t pixels, std::int32_t frames) const;
  bool ReplaceAll(const TEditSprite& sprite);
  // The resize dialog on the sprite's size; true for OK with ResizeRequest updated.
  bool AskResizeRequest(bool stretch);
  // `from`, when given, receives how to read the same strip again from its file.
  std::optional<TEditSprite> LoadStrip(std::int32_t w, std::int32_t h, RLoadedFrom* from = nullptr);
  std::optional<std::int32_t> AskFrames(const QString& title);

  imaging::TUndoRing<TEditSprite> m_undo;
  RSpriteChanges m_changes;
  QString m_alphaFolder;
};

}  // namespace model
