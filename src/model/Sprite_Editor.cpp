/*
 * Implements the sprite editor's model: the helpers that cut a picture strip into frames, merge
 * sprites of different sizes, move the origin through a resize and build animation frames, and
 * CSpriteEditor, which holds the working copy TheSprite and the selection. A command arrives by
 * name through Run, which checks the entry's needs and calls an editor method; that method gathers
 * parameters through Ui or the callback members, then passes a lambda to Change. Change runs the
 * lambda on a copy sharing every image, stores the old state in m_undo and only then commits, so a
 * throw or a refusal leaves the sprite as it was. After each commit AfterStateChange clamps the
 * selection and raises change flags, which the UI collects with TakeChanges. The strip settings
 * are one static shared by every editor.
 */
#include "model/Sprite_Editor.h"

#include "imaging/Bitmap32_Effects.h"
#include "imaging/Bitmap32_Files.h"
#include "platform/Platform_Preferences.h"
#include "platform/Support_FileName.h"
#include "platform/Support_Round.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <new>
#include <stdexcept>
#include <tuple>

namespace model {

using imaging::TBitmap32;
using imaging::TChangeKind;
using imaging::TColor32;
using imaging::TRect32;
using platform::Ui;

namespace {

// Shown by TooLarge whenever an operation throws std::length_error or std::bad_alloc, or a pasted
// or cut-out picture passes the caps.
const QString kTooLarge = QStringLiteral("Sprite is too large to create.");

// NaN becomes 0; every other value is clamped to the int32 range and then truncated by the cast,
// e.g. 3e9 gives INT32_MAX and −2.7 gives −2.
std::int32_t Saturate(double v) {
  if (std::isnan(v)) {
    return 0;
  }
  return static_cast<std::int32_t>(std::clamp<double>(v, INT32_MIN, INT32_MAX));
}

// Used where an origin plus a size difference is worked in 64 bits and may leave the int32 range.
std::int32_t Saturate(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// Stretch by (sx, sy) with quality 3, then back to the old canvas placed by `anchor`. A side that
// rounds to nothing leaves nothing to see.
void ScaleAnchored(TBitmap32& bm, double sx, double sy, std::int32_t anchor) {
  // An empty bitmap has nothing to scale, and its zero sides would otherwise reach the rounding
  // branch below.
  if (bm.Empty()) {
    return;
  }
  const std::int32_t w = bm.s_w;
  const std::int32_t h = bm.s_h;
  const std::int32_t nw = platform::Round(w * sx);
  const std::int32_t nh = platform::Round(h * sy);
  // e.g. width 40 scaled by 0.01 rounds to 0, so a fresh bitmap of the old w x h replaces the
  // picture and the canvas keeps its size.
  if (nw < 1 || nh < 1) {
    bm = TBitmap32(w, h);
    return;
  }
  // The stretched picture is put back on a canvas of the original size, so every frame of a Shrink
  // or Grow keeps the sprite's size and only `anchor` decides where the smaller picture sits.
  bm.Stretch(nw, nh, 3);
  bm.Resize(w, h, anchor, imaging::kTransparent32);
}

// Shrink and Grow accept the centre and the four sides, the anchors the command table below gives
// as Center 5, Left 4, Right 6, Top 8 and Bottom 2.
bool ShrinkAnchor(std::int32_t anchor) {
  return anchor == 5 || anchor == 4 || anchor == 6 || anchor == 8 || anchor == 2;
}

// Flatten and Raise squash along one axis only, so the centre is left out; the command table skips
// anchor 5 for them as well.
bool FlattenAnchor(std::int32_t anchor) {
  return anchor == 4 || anchor == 6 || anchor == 8 || anchor == 2;
}

// Which source image frame i of n shows.
std::int32_t SourceOf(TAnimation kind, std::int32_t i, std::int32_t n, std::int32_t m) {
  // `m` is the source count and is above zero here. Stretch with m 4 and n 6 picks 0,0,1,2,2,3;
  // AddReverse with m 3 gives 0,1,2,2,1,0; the default cycles, so m 3 and n 5 give 0,1,2,0,1.
  switch (kind) {
    case TAnimation::Stretch:
      return static_cast<std::int32_t>(std::int64_t{i} * m / n);
    case TAnimation::Reverse:
      return m - 1 - i;
    case TAnimation::AddReverse:
      return i < m ? i : 2 * m - 1 - i;
    default:
      return i % m;
  }
}

}  // namespace

// Strips.

RStripSettings& StripSettings() {
  // A function-local static: LoadStrip starts each strip dialog from it and writes the validated
  // answer back, so the next cut begins where the last one ended.
  static RStripSettings settings;
  return settings;
}

// Counts and sizes go to 1 .. kStripMost and every offset, cell and gap to zero or more; e.g.
// width 0 becomes 1 and xOffset −5 becomes 0. No upper bound is put on offsets.
RStripSettings ValidStrip(RStripSettings s) {
  s.number = std::clamp(s.number, 1, kStripMost);
  s.perRow = std::clamp(s.perRow, 1, kStripMost);
  s.width = std::clamp(s.width, 1, kStripMost);
  s.height = std::clamp(s.height, 1, kStripMost);
  s.xOffset = std::max(s.xOffset, 0);
  s.yOffset = std::max(s.yOffset, 0);
  s.xCell = std::max(s.xCell, 0);
  s.yCell = std::max(s.yCell, 0);
  s.xSeparation = std::max(s.xSeparation, 0);
  s.ySeparation = std::max(s.ySeparation, 0);
  return s;
}

// Cell k lies in column k % perRow and row k / perRow. With perRow 4, width 32, xSeparation 2,
// xOffset 10 and xCell 0, k 5 gives column 1, so x = 10 + 34·1 = 44. The products are taken in 64
// bits, and perRow is kept at 1 or more because unvalidated settings may reach here.
RStripCell StripCell(const RStripSettings& s, std::int32_t k) {
  const std::int32_t perRow = std::max(s.perRow, 1);
  const std::int64_t c = k % perRow;
  const std::int64_t r = k / perRow;
  return {s.xOffset + (std::int64_t{s.width} + s.xSeparation) * (s.xCell + c),
          s.yOffset + (std::int64_t{s.height} + s.ySeparation) * (s.yCell + r), s.width, s.height};
}

// A press on the picture makes that point the first cell's corner: negative coordinates become 0
// and the cell indices go back to 0.
void StripPress(RStripSettings& s, std::int32_t x, std::int32_t y) {
  s.xOffset = std::max(x, 0);
  s.yOffset = std::max(y, 0);
  s.xCell = 0;
  s.yCell = 0;
}

// The size check comes before any image is made, so too many or too large cells throw
// std::length_error with nothing allocated; every cell becomes one image of the cell size and the
// origin stays (0, 0).
TEditSprite CutStrip(const TBitmap32& picture, const RStripSettings& settings) {
  const RStripSettings s = ValidStrip(settings);
  RequireSpriteSize(s.number, s.width, s.height);
  TEditSprite result;
  for (std::int32_t k = 0; k < s.number; ++k) {
    const RStripCell cell = StripCell(s, k);
    TBitmap32 image(cell.w, cell.h);
    // A cell that starts past the picture stays transparent; one that starts inside has a
    // position that fits the picture's own coordinates.
    if (cell.x < picture.s_w && cell.y < picture.s_h) {
      image.DrawPart(0, 0, picture, static_cast<std::int32_t>(cell.x),
                     static_cast<std::int32_t>(cell.y), cell.w, cell.h, imaging::kBlendCopy);
    }
    result.Add(std::move(image));
  }
  return result;
}

// With no "_strip" in the name, e.g. "walk.png" with 8 images, ChangeFileExt gets "_strip8.png".
// With one present, the digits after it are replaced: "walk_strip4.png" becomes "walk_strip8.png",
// and the match ignores case.
QString StripFileName(const QString& fname, std::int32_t count) {
  const QString name = platform::ExtractFileName(fname);
  const QString ext = platform::ExtractFileExt(name);
  // The base is the file name without its extension; the folder part of `fname` is put back in
  // front on return.
  QString base = name.left(name.size() - ext.size());
  const qsizetype at = base.indexOf(QLatin1String("_strip"), 0, Qt::CaseInsensitive);
  if (at < 0) {
    return platform::ChangeFileExt(fname, QStringLiteral("_strip%1.png").arg(count));
  }
  qsizetype end = at + 6;
  while (end < base.size() && base[end] >= u'0' && base[end] <= u'9') {
    ++end;
  }
  base.replace(at + 6, end - at - 6, QString::number(count));
  return fname.left(fname.size() - name.size()) + base + ext;
}

// Placement.

bool PlacementNeeded(const TEditSprite& target, const TEditSprite& added) {
  // An empty target takes any size, so nothing needs asking; otherwise the first added image whose
  // width or height differs from the target's first image is enough.
  if (target.Empty()) {
    return false;
  }
  for (std::int32_t i = 0; i < added.Count(); ++i) {
    const TBitmap32& image = added.Image(i);
    if (image.s_w != target.Width() || image.s_h != target.Height()) {
      return true;
    }
  }
  return false;
}

// The work is done on the copies `result` and `adding`, so `target` changes only at the end and
// stays untouched on a false return or a throw. The result is false only for a code outside 0 .. 8
// when placement is needed.
bool MergeSprite(TEditSprite& target, const TEditSprite& added, std::int32_t ind,
                 std::int32_t code) {
  TEditSprite result = target;
  TEditSprite adding = added;
  if (PlacementNeeded(target, added)) {
    if (code < 0 || code > 8) {
      return false;
    }
    std::int32_t w = target.Width();
    std::int32_t h = target.Height();
    // code / 3 picks the common size: 0–2 the target's, 3–5 the first added image's, 6–8 the
    // larger of each side. E.g. target 32x32, first added 48x16, code 7: w = 48, h = 32.
    if (code >= 3 && !added.Empty()) {
      const TBitmap32& first = added.Image(0);
      w = code < 6 ? first.s_w : std::max(w, first.s_w);
      h = code < 6 ? first.s_h : std::max(h, first.s_h);
    }
    // The whole merged count is checked at the common size before any image is brought to it, so
    // an oversized merge throws before work starts.
    RequireSpriteSize(std::int64_t{target.Count()} + added.Count(), w, h);
    // code % 3 picks how each image reaches the common size: 2 stretches it, 0 and 1 resize the
    // canvas with anchor 7 or 5 and a transparent fill.
    const std::int32_t place = code % 3;
    const auto bring = [w, h, place](TBitmap32& bm) {
      if (place == 2) {
        bm.Stretch(w, h, 3);
      } else {
        bm.Resize(w, h, place == 0 ? 7 : 5, imaging::kTransparent32);
      }
    };
    // Only the images not yet at the common size change, so untouched ones stay shared.
    const auto bringAll = [&](TEditSprite& sprite) {
      for (std::int32_t i = 0; i < sprite.Count(); ++i) {
        if (sprite.Image(i).s_w != w || sprite.Image(i).s_h != h) {
          sprite.Apply(i, bring);
        }
      }
    };
    bringAll(result);
    bringAll(adding);
  }
  // When inserting, `at` climbs with each image so the added images keep their order, e.g. ind 2
  // with three images puts them at 2, 3 and 4. A negative `ind` inserts at the front, since `at`
  // starts at max(ind, 0).
  const bool append = ind >= result.Count();
  std::int32_t at = std::max(ind, 0);
  for (std::int32_t i = 0; i < adding.Count(); ++i) {
    result.InsertFrom(append ? result.Count() : at++, adding, i);
  }
  target = std::move(result);
  return true;
}

std::pair<std::int32_t, std::int32_t> KeptOrigin(std::int32_t x, std::int32_t y, std::int32_t w,
                                                 std::int32_t h, std::int32_t nw, std::int32_t nh,
                                                 std::int32_t position) {
  // Positions outside 1 .. 9 are treated as 5, so the origin scales in both directions.
  if (position < 1 || position > 9) {
    position = 5;
  }
  // A side that was 0 keeps its ratio at 1, which avoids a division by zero.
  const double rx = w > 0 ? static_cast<double>(nw) / w : 1.0;
  const double ry = h > 0 ? static_cast<double>(nh) / h : 1.0;
  const std::int32_t column = (position - 1) % 3;  // 0 left, 1 middle, 2 right
  const std::int32_t row = (position - 1) / 3;     // 0 bottom, 1 middle, 2 top
  // With origin (10, 20), 32x32 becoming 64x48: position 5 gives (floor(2·10), floor(1.5·20)) =
  // (20, 30); position 3, column right and row bottom, shifts by the growth to (42, 36).
  const std::int32_t nx = column == 0   ? x
                          : column == 1 ? Saturate(std::floor(rx * x))
                                        : Saturate(std::int64_t{x} + nw - w);
  const std::int32_t ny = row == 2   ? y
                          : row == 1 ? Saturate(std::floor(ry * y))
                                     : Saturate(std::int64_t{y} + nh - h);
  return {nx, ny};
}

// Animations.

std::optional<TEditSprite> BuildAnimation(const TEditSprite& src, const RAnimation& a,
                                          const TFrameProgress& progress) {
  // Returns none, meaning no change, for an empty source or parameters that the kind does not
  // accept; throws std::length_error when the frames would pass the cap.
  const std::int32_t m = src.Count();
  if (m == 0) {
    return std::nullopt;
  }
  std::int32_t n = a.frames;
  bool ok = true;
  switch (a.kind) {
    // Reverse and AddReverse ignore `a.frames`: the length follows from the source count.
    case TAnimation::Reverse:
      n = m;
      break;
    case TAnimation::AddReverse:
      if (m > INT32_MAX / 2) {
        throw std::length_error("sprite too large");
      }
      n = 2 * m;
      break;
    case TAnimation::SetLength:
    case TAnimation::Stretch:
      ok = n > 0;
      break;
    case TAnimation::Overlay:
    case TAnimation::Morph:
      ok = n > 0 && a.other != nullptr && !a.other->Empty();
      break;
    case TAnimation::Shrink:
    case TAnimation::Grow:
      ok = n >= 2 && ShrinkAnchor(a.anchor);
      break;
    case TAnimation::Flatten:
    case TAnimation::Raise:
      ok = n >= 2 && FlattenAnchor(a.anchor);
      break;
    // Translate, the rotations, Colorize, Fade and Disappear need at least two frames; Colorize
    // and Fade divide by n − 1.
    default:
      ok = n >= 2;
      break;
  }
  if (!ok) {
    return std::nullopt;
  }

  // The frames may later be changed one by one, so each counts whole against the budget even
  // where it starts out shared with its source.
  std::int64_t total = 0;
  // Sums each frame's source image size and throws as soon as the running total passes
  // kMaxSpritePixels, so an oversized request is refused before any frame is made.
  for (std::int32_t i = 0; i < n; ++i) {
    total += static_cast<std::int64_t>(src.Image(SourceOf(a.kind, i, n, m)).s_data.size());
    if (total > kMaxSpritePixels) {
      throw std::length_error("sprite too large");
    }
  }
  const std::int32_t w = src.Width();
  const std::int32_t h = src.Height();
  std::vector<TBitmap32> others;
  if (a.kind == TAnimation::Overlay || a.kind == TAnimation::Morph) {
    // The chosen images at the sprite's size are held while the frames are made.
    const std::int32_t used = std::min(a.other->Count(), n);
    RequireSpriteSize(used, w, h);
    // The stretched copies are held alongside the frames, so they count against the same budget.
    if (total + std::int64_t{used} * w * h > kMaxSpritePixels) {
      throw std::length_error("sprite too large");
    }
    others.reserve(static_cast<std::size_t>(used));
    for (std::int32_t j = 0; j < used; ++j) {
      TBitmap32 stretched = a.other->Image(j);
      stretched.Stretch(w, h, 3);
      others.push_back(std::move(stretched));
    }
  }

  // Taken as a double so i / dn is a fraction and not an integer division that would be 0 for
  // every frame but the last.
  const double dn = n;
  std::function<void(TBitmap32&, std::int32_t)> change;
  switch (a.kind) {
    case TAnimation::Translate:
      // dx 40 over 4 frames shifts by 0, 10, 20 and 30: the last frame stops one step short, so
      // looping back to the first continues the motion.
      change = [&](TBitmap32& bm, std::int32_t i) {
        // dx·i is whole, so a half is exact and rounds to even as it should.
        imaging::Shift(bm, platform::Round(static_cast<double>(a.dx) * i / dn),
                       platform::Round(static_cast<double>(a.dy) * i / dn), false, false);
      };
      break;
    case TAnimation::RotateClockwise:
    case TAnimation::RotateCounterClockwise:
      // 360 degrees over 8 frames turns by 0, 45, …, 315, so the loop never shows the same angle
      // twice in a row.
      change = [&](TBitmap32& bm, std::int32_t i) {
        imaging::Rotate(bm, a.degrees * i / dn, a.kind == TAnimation::RotateClockwise, 3, false);
      };
      break;
    case TAnimation::Colorize:
      // The mix weight runs from 0 on the first frame to 1 on the last; n is at least 2 here, so n
      // − 1 is never zero.
      change = [&](TBitmap32& bm, std::int32_t i) {
        TBitmap32 colored = bm;
        if (a.shiftHue) {
          imaging::ShiftHue(colored, a.hue);
        } else {
          imaging::SetHue(colored, a.hue);
        }
        imaging::MixBitmaps(bm, colored, i / (dn - 1));
      };
      break;
    case TAnimation::Fade:
      change = [&](TBitmap32& bm, std::int32_t i) {
        // The colour is forced opaque, and the amount runs 0 .. 255 over the frames; e.g. 4 frames
        // give 0, 85, 170 and 255.
        imaging::Fade(bm, a.color | 0xFF000000u, platform::Round(i * 255.0 / (dn - 1)));
      };
      break;
    case TAnimation::Disappear:
      change = [&](TBitmap32& bm, std::int32_t i) {
        // Integer steps from 128 down: 4 frames give 128, 96, 64 and 32, all applied relative to
        // each image's alpha.
        imaging::Transparency(bm, 128 - static_cast<std::int32_t>(std::int64_t{128} * i / n), true);
      };
      break;
    case TAnimation::Shrink:
    case TAnimation::Grow:
      change = [&](TBitmap32& bm, std::int32_t i) {
        // Over 4 frames Shrink scales by 1, 0.75, 0.5, 0.25 and Grow by 0.25, 0.5, 0.75, 1, so
        // Shrink starts and Grow ends at full size.
        const double s = a.kind == TAnimation::Shrink ? 1 - i / dn : (i + 1) / dn;
        ScaleAnchored(bm, s, s, a.anchor);
      };
      break;
    case TAnimation::Flatten:
    case TAnimation::Raise:
      change = [&](TBitmap32& bm, std::int32_t i) {
        const double s = a.kind == TAnimation::Flatten ? 1 - i / dn : (i + 1) / dn;
        // Anchors 4 and 6 squash across, scaling the width only; 8 and 2 scale the height only.
        const bool across = a.anchor == 4 || a.anchor == 6;
        ScaleAnchored(bm, across ? s : 1.0, across ? 1.0 : s, a.anchor);
      };
      break;
    case TAnimation::Overlay:
      change = [&](TBitmap32& bm, std::int32_t i) {
        // The other sprite's image is blended over each frame at (0, 0), at the sprite's size from
        // the stretch above.
        bm.Draw(0, 0, others[static_cast<std::size_t>(i % a.other->Count())],
                imaging::kBlendNormal);
      };
      break;
    case TAnimation::Morph:
      change = [&](TBitmap32& bm, std::int32_t i) {
        // One frame has no way between the two; it shows the sprite itself.
        const double t = n > 1 ? i / (dn - 1) : 0.0;
        imaging::MixBitmaps(bm, others[static_cast<std::size_t>(i % a.other->Count())], t);
      };
      break;
    default:
      break;
  }

  TEditSprite result;
  // The new sprite keeps the source's origin; only the frames change.
  result.i_xorigin = src.i_xorigin;
  result.i_yorigin = src.i_yorigin;
  for (std::int32_t i = 0; i < n; ++i) {
    const std::int32_t from = SourceOf(a.kind, i, n, m);
    // Kinds without a change (SetLength, Stretch, Reverse, AddReverse) share their frames with the
    // source through AddFrom, so they add no pixels until a frame is edited.
    if (change) {
      TBitmap32 frame = src.Image(from);
      change(frame, i);
      result.Add(std::move(frame));
    } else {
      result.AddFrom(src, from);
    }
    // Called after each frame with the count done, which StartProgress turns into a percentage.
    if (progress) {
      progress(i + 1, n);
    }
  }
  return result;
}

// The editor.

CSpriteEditor::CSpriteEditor() = default;

// Starts a session: the working copy is taken from `sprite`, undo history and file link are
// dropped, the first image is selected, or none when empty, and every change flag is set so the UI
// redraws all of it.
void CSpriteEditor::Begin(const CSprite& sprite, const QString& name) {
  TheSprite = TEditSprite(sprite);
  SpriteName = name;
  IsChanged = false;
  SaveChanges = false;
  ImageIndex = TheSprite.Empty() ? -1 : 0;
  AddPosition = kPlacementAsk;
  CropRect = imaging::kNoRect32;
  m_undo.Clear();
  LoadedFrom.reset();
  KeptFrameFiles.clear();
  PreviewColor = platform::TColor(128, 128, 128);
  PreviewIndex = 0;
  PreviewBackground = -1;
  PreviewStretch = false;
  m_changes = {true, true, true, true};
}

// Writes back only when there are changes and the user chose to save them; undo history and images
// are dropped either way. Returns whether the sprite was written.
bool CSpriteEditor::Finish(CSprite& sprite) {
  const bool saved = IsChanged && SaveChanges;
  if (saved) {
    TheSprite.WriteTo(sprite);
  }
  m_undo.Clear();
  TheSprite.Clear();
  ImageIndex = -1;
  return saved;
}

// Asks only while changes are unsaved and no save was chosen. Yes sets SaveChanges so Finish
// writes, No lets it close without writing, Cancel keeps the editor open.
bool CSpriteEditor::MayClose() {
  if (!IsChanged || SaveChanges) {
    return true;
  }
  switch (Ui::Current().AskYesNoCancel(QStringLiteral("Save the changes to the sprite?"))) {
    case Ui::Answer::Cancel:
      return false;
    case Ui::Answer::Yes:
      SaveChanges = true;
      break;
    case Ui::Answer::No:
      break;
  }
  return true;
}

QString CSpriteEditor::ImageCaption(std::int32_t index) {
  return QStringLiteral("image ") + QString::number(index);
}

QStringList CSpriteEditor::StatusTexts() const {
  const std::int64_t w = TheSprite.Width();
  const std::int64_t h = TheSprite.Height();
  const std::int64_t m = w * h * TheSprite.Count() * 4;
  const QString memory =
      m < 1000000
          ? QStringLiteral(" Memory: %1 KB").arg(m / 1000)
          : QStringLiteral(" Memory: %1.%2 MB").arg(m / 1000000).arg((m % 1000000) / 100000);
  return {QStringLiteral(" Frames: %1").arg(TheSprite.Count()),
          QStringLiteral(" Size: %1 x %2").arg(w).arg(h), memory};
}

void CSpriteEditor::Select(std::int32_t index) {
  // An index outside the images clears the selection; flags rise only when the selection really
  // changes.
  const std::int32_t next = TheSprite.InRange(index) ? index : -1;
  if (next != ImageIndex) {
    ImageIndex = next;
    m_changes.selection = true;
  }
}

RSpriteChanges CSpriteEditor::TakeChanges() {
  // Hands over the pending flags and clears them, so each change is reported once.
  return std::exchange(m_changes, RSpriteChanges{});
}

void CSpriteEditor::TooLarge() const {
  Ui::Current().Message(kTooLarge, Ui::MessageKind::Error);
}

// Runs after every commit, undo and redo. LoadedFrom is dropped so it survives only until the
// first change after a load; callers that load set it after this runs.
void CSpriteEditor::AfterStateChange() {
  LoadedFrom.reset();
  const std::int32_t count = TheSprite.Count();
  // e.g. deleting image 4 of 5 while it is selected moves the selection to 3; an empty sprite
  // selects nothing.
  const std::int32_t clamped = count == 0 ? -1 : std::clamp(ImageIndex, 0, count - 1);
  if (clamped != ImageIndex) {
    ImageIndex = clamped;
    m_changes.selection = true;
  }
  if (PreviewIndex >= count) {
    PreviewIndex = 0;
  }
  m_changes.list = true;
  m_changes.status = true;
}

bool CSpriteEditor::Change(const std::function<bool(TEditSprite&)>& apply) {
  // The copy shares every image with the working copy; the operation replaces the images it
  // changes, so until the commit below the working copy is untouched.
  TEditSprite next = TheSprite;
  try {
    if (!apply(next)) {
      return false;
    }
  } catch (const std::length_error&) {
    TooLarge();
    return false;
  } catch (const std::bad_alloc&) {
    TooLarge();
    return false;
  }
  // The old state is stored only once the operation has succeeded, so refused or failed operations
  // leave no undo step; when it cannot be stored, the change is dropped as too large.
  if (!m_undo.Save(TheSprite)) {
    TooLarge();
    return false;
  }
  TheSprite = std::move(next);
  IsChanged = true;
  AfterStateChange();
  return true;
}

// No progress for a single frame or fewer than ProgressPixels pixels. Otherwise the scope opens in
// the caller's optional, which must outlive the returned callback since it captures it by
// reference; 3 of 12 frames reports 25.
TFrameProgress CSpriteEditor::StartProgress(std::optional<platform::ScopedProgress>& scope,
                                            const QString& text, std::int64_t pixels,
                                            std::int32_t frames) const {
  if (frames < 2 || pixels < ProgressPixels) {
    return {};
  }
  scope.emplace(text);
  return [&scope](std::int32_t done, std::int32_t total) {
    scope->Step(static_cast<int>(std::int64_t{done} * 100 / std::max(total, 1)));
  };
}

// Replaces the whole sprite in one undoable step; the origin goes to (0, 0) and the first image
// becomes current.
bool CSpriteEditor::ReplaceAll(const TEditSprite& sprite) {
  if (!Change([&](TEditSprite& next) {
        if (sprite.Pixels() > kMaxSpritePixels) {
          throw std::length_error("sprite too large");
        }
        next = sprite;
        next.i_xorigin = 0;
        next.i_yorigin = 0;
        return true;
      })) {
    return false;
  }
  ImageIndex = TheSprite.Empty() ? -1 : 0;
  m_changes.selection = true;
  return true;
}

// File.

bool CSpriteEditor::NewSprite() {
  // Offers the current size as the default, each side limited to 1 .. kStripMost.
  const auto answer =
      Ui::Current().PromptNumbers(QStringLiteral("Create a new sprite"),
                                  {{QStringLiteral("Width:"), TheSprite.Width(), 1, kStripMost},
                                   {QStringLiteral("Height:"), TheSprite.Height(), 1, kStripMost}});
  if (!answer || answer->size() < 2) {
    return false;
  }
  return NewSprite((*answer)[0], (*answer)[1]);
}

bool CSpriteEditor::NewSprite(std::int32_t w, std::int32_t h) {
  // Non-positive sizes are refused before an undo step is made.
  if (w <= 0 || h <= 0) {
    return false;
  }
  if (!Change([=](TEditSprite& next) {
        next = TEditSprite(w, h);
        return true;
      })) {
    return false;
  }
  ImageIndex = 0;
  m_changes.selection = true;
  return true;
}

// The loader fills `from`; it is kept only with files and a reader, and is set after ReplaceAll
// because that commit clears LoadedFrom.
bool CSpriteEditor::CreateFromFile() {
  if (!LoadSprite) {
    return false;
  }
  RLoadedFrom from;
  const std::optional<CSprite> loaded =
      LoadSprite(platform::Preferences::Current().SpriteDir, &from);
  if (!loaded || !ReplaceAll(TEditSprite(*loaded))) {
    return false;
  }
  if (!from.files.isEmpty() && from.reader) {
    LoadedFrom = std::move(from);
  }
  return true;
}

bool CSpriteEditor::AddFromFile() {
  if (!LoadSprite) {
    return false;
  }
  const std::optional<CSprite> loaded =
      LoadSprite(platform::Preferences::Current().SpriteDir, nullptr);
  if (!loaded) {
    return false;
  }
  // Placement is asked again for each add, instead of reusing the answer of the last one.
  AddPosition = kPlacementAsk;
  return AddASprite(TEditSprite(*loaded), TheSprite.Count());
}

bool CSpriteEditor::SaveAsPng() {
  const std::int32_t count = TheSprite.Count();
  if (count == 0) {
    return false;
  }
  QString& folder = platform::Preferences::Current().SpriteDir;
  // One image is proposed as SpriteName.png, several as SpriteName_strip<count>.png, inside the
  // remembered sprite folder when it exists.
  const QString proposed = SpriteName + (count == 1 ? QStringLiteral(".png")
                                                    : QStringLiteral("_strip%1.png").arg(count));
  const QString initial =
      !folder.isEmpty() && QFileInfo(folder).isDir() ? QDir(folder).filePath(proposed) : proposed;
  const std::optional<QString> chosen = Ui::Current().SaveFileName(
      QStringLiteral("Save Sprite as a PNG file"), QStringLiteral("PNG files (*.png)"), initial);
  if (!chosen || chosen->isEmpty()) {
    return false;
  }
  QString fname = *chosen;
  if (platform::ExtractFileExt(platform::ExtractFileName(fname)).isEmpty()) {
    fname += QStringLiteral(".png");
  }
  // `folder` refers into the preferences, so the chosen folder is remembered for the next save.
  folder = QFileInfo(fname).absolutePath();
  if (count > 1) {
    // e.g. "run.png" with 6 images becomes "run_strip6.png"; an accepted proposal already holding
    // "_strip6" only has its digits rewritten, not doubled.
    fname = StripFileName(fname, count);
  }
  TBitmap32 strip;
  try {
    strip = TheSprite.StripPicture();
  } catch (const std::length_error&) {
    Ui::Current().Message(QStringLiteral("Sprite is too large to save as one PNG file."),
                          Ui::MessageKind::Error);
    return false;
  } catch (const std::bad_alloc&) {
    Ui::Current().Message(QStringLiteral("Sprite is too large to save as one PNG file."),
                          Ui::MessageKind::Error);
    return false;
  }
  if (!imaging::SaveToImageFile(strip, fname)) {
    Ui::Current().Message(QStringLiteral("Failed to save the sprite."), Ui::MessageKind::Error);
    return false;
  }
  return true;
}

// `w` and `h` are the default cell size; the dialog may change every setting, and what it returns
// is validated and kept for the next strip.
std::optional<TEditSprite> CSpriteEditor::LoadStrip(std::int32_t w, std::int32_t h,
                                                    RLoadedFrom* from) {
  if (!LoadImage || !AskStrip) {
    return std::nullopt;
  }
  RPictureFrom pictureFrom;
  const std::optional<TBitmap32> picture =
      LoadImage(platform::Preferences::Current().StripDir, &pictureFrom);
  if (!picture || picture->Empty()) {
    return std::nullopt;
  }
  RStripSettings settings = StripSettings();
  settings.width = w;
  settings.height = h;
  settings = ValidStrip(settings);
  if (!AskStrip(*picture, settings)) {
    return std::nullopt;
  }
  StripSettings() = ValidStrip(settings);
  if (from != nullptr && !pictureFrom.file.isEmpty() && pictureFrom.read) {
    // The strip is cut again with the settings of this cut, whatever the dialog says later.
    from->files = {pictureFrom.file};
    // The reader captures a copy of the settings, so reloading later cuts the picture exactly as
    // now; any read, size or memory failure makes it return false.
    from->reader = [read = pictureFrom.read, cut = StripSettings()](CRecord& record) {
      const std::optional<TBitmap32> again = read();
      if (!again || again->Empty()) {
        return false;
      }
      try {
        CutStrip(*again, cut).WriteTo(static_cast<CSprite&>(record));
      } catch (const std::length_error&) {
        return false;
      } catch (const std::bad_alloc&) {
        return false;
      }
      return true;
    };
  }
  try {
    return CutStrip(*picture, StripSettings());
  } catch (const std::length_error&) {
    TooLarge();
  } catch (const std::bad_alloc&) {
    TooLarge();
  }
  return std::nullopt;
}

bool CSpriteEditor::CreateFromStrip() {
  RLoadedFrom from;
  // A new sprite starts with 32 x 32 cells.
  const std::optional<TEditSprite> strip = LoadStrip(32, 32, &from);
  if (!strip || !ReplaceAll(*strip)) {
    return false;
  }
  if (!from.files.isEmpty() && from.reader) {
    LoadedFrom = std::move(from);
  }
  return true;
}

bool CSpriteEditor::AddFromStrip() {
  // Cells default to the current sprite's size, so the cut images usually need no placement
  // question.
  const std::optional<TEditSprite> strip = LoadStrip(TheSprite.Width(), TheSprite.Height());
  if (!strip) {
    return false;
  }
  AddPosition = kPlacementAsk;
  return AddASprite(*strip, TheSprite.Count());
}

// Edit.

bool CSpriteEditor::Undo() {
  return Restored(m_undo.Undo(TheSprite));
}

bool CSpriteEditor::Redo() {
  return Restored(m_undo.Redo(TheSprite));
}

// False means there was nothing to restore. The sprite counts as changed even when undo brings
// back the state it was loaded in.
bool CSpriteEditor::Restored(bool done) {
  if (!done) {
    return false;
  }
  if (ImageIndex < 0 && !TheSprite.Empty()) {
    ImageIndex = 0;
    m_changes.selection = true;
  }
  IsChanged = true;
  AfterStateChange();
  return true;
}

bool CSpriteEditor::Copy() {
  if (!HasCurrent() || !WriteClipboard) {
    return false;
  }
  // A copy, so the marker written below never reaches the sprite.
  TBitmap32 copy = TheSprite.Image(ImageIndex);
  if (copy.Empty()) {
    return false;
  }
  // Whoever reads the clipboard takes a picture without any alpha for one that carries none and
  // makes it opaque; alpha 1 in the corner says this one carries it.
  if (imaging::Alpha32(copy.s_data[0]) == 0) {
    copy.s_data[0] |= 0x01000000u;
  }
  WriteClipboard(copy);
  return true;
}

bool CSpriteEditor::Cut() {
  if (!HasCurrent()) {
    return false;
  }
  // The deletion goes through Change, so a cut can be undone.
  Copy();
  return Delete();
}

bool CSpriteEditor::Paste() {
  if (!ReadClipboard) {
    return false;
  }
  std::optional<TBitmap32> picture = ReadClipboard();
  if (!picture || picture->Empty()) {
    return false;
  }
  // Removes the marker Copy writes: a corner read with alpha 1 is given alpha 0, so the copied
  // transparent corner comes back as it was.
  if (imaging::Alpha32(picture->s_data[0]) == 1) {
    picture->s_data[0] &= 0x00FFFFFFu;
  }
  return PasteBitmap(*picture);
}

bool CSpriteEditor::PasteBitmap(const TBitmap32& picture) {
  if (picture.Empty()) {
    return false;
  }
  // Checked before anything is built so an oversized paste only shows the message.
  if (!imaging::PictureSizeAllowed(picture.s_w, picture.s_h)) {
    TooLarge();
    return false;
  }
  TEditSprite pasted;
  pasted.Add(picture);
  const std::int32_t before = ImageIndex;
  // The picture goes before the current image, or at the end without one; AddASprite asks for
  // placement when its size differs.
  const std::int32_t at = HasCurrent() ? ImageIndex : TheSprite.Count();
  AddPosition = kPlacementAsk;
  if (!AddASprite(pasted, at)) {
    return false;
  }
  // The image that was current stays current; without one, the pasted image becomes current.
  ImageIndex = before >= 0 ? before + 1 : std::min(at, TheSprite.Count() - 1);
  m_changes.selection = true;
  return true;
}

bool CSpriteEditor::Delete() {
  if (!HasCurrent()) {
    return false;
  }
  // The index is captured by value, since the lambda runs against the copy in Change.
  const std::int32_t at = ImageIndex;
  return Change([at](TEditSprite& next) {
    next.Delete(at);
    return true;
  });
}

bool CSpriteEditor::MoveLeft() {
  if (!CanMoveLeft()) {
    return false;
  }
  const std::int32_t at = ImageIndex;
  if (!Change([at](TEditSprite& next) {
        next.Move(at, at - 1);
        return true;
      })) {
    return false;
  }
  // The selection follows the moved image.
  ImageIndex = at - 1;
  m_changes.selection = true;
  return true;
}

bool CSpriteEditor::MoveRight() {
  if (!CanMoveRight()) {
    return false;
  }
  const std::int32_t at = ImageIndex;
  if (!Change([at](TEditSprite& next) {
        next.Move(at, at + 1);
        return true;
      })) {
    return false;
  }
  ImageIndex = at + 1;
  m_changes.selection = true;
  return true;
}

bool CSpriteEditor::AddEmpty() {
  if (!Change([](TEditSprite& next) {
        next.AddEmpty();
        return true;
      })) {
    return false;
  }
  // An empty image has the first image's size, or 32 x 32 when there is none, and is selected.
  ImageIndex = TheSprite.Count() - 1;
  m_changes.selection = true;
  return true;
}

bool CSpriteEditor::InsertEmpty() {
  // Inserted before the current image, or at the end without one; either way it becomes current.
  const std::int32_t at = HasCurrent() ? ImageIndex : TheSprite.Count();
  if (!Change([at](TEditSprite& next) {
        next.InsertEmpty(at);
        return true;
      })) {
    return false;
  }
  ImageIndex = std::min(at, TheSprite.Count() - 1);
  m_changes.selection = true;
  return true;
}

// One call can walk through several images: the image editor returns a step in `nextaction`, −1 or
// +1, and the loop moves there while a neighbour exists. Each accepted edit is its own undo step.
bool CSpriteEditor::EditCurrent() {
  if (!HasCurrent() || !EditImage) {
    return false;
  }
  // The window comes back however the loop ends.
  struct Shown {
    const std::function<void(bool)>& show;
    explicit Shown(const std::function<void(bool)>& s) : show(s) {
      if (show) {
        show(false);
      }
    }
    ~Shown() {
      if (show) {
        show(true);
      }
    }
  } shown(ShowEditor);
  bool changed = false;
  bool first = true;
  for (;;) {
    const std::int32_t count = TheSprite.Count();
    TBitmap32 picture = TheSprite.Image(ImageIndex);
    std::int32_t nextaction = 0;
    // Built only with onion skin on, from the images before and after the current one.
    const TBitmap32 ghosts = OnionSkin ? OnionGhostsOf(ImageIndex) : TBitmap32();
    if (EditImage(picture, SpriteName, count == 1, nextaction, ImageIndex<count - 1, ImageIndex> 0,
                  first, OnionSkin ? &ghosts : nullptr) &&
        !picture.Empty()) {
      const std::int32_t at = ImageIndex;
      const std::int32_t w = TheSprite.Image(at).s_w;
      const std::int32_t h = TheSprite.Image(at).s_h;
      // Change runs before `|| changed`, so each edit is still committed after an earlier one
      // succeeded; the other order would skip it.
      changed = Change([&](TEditSprite& next) {
                  // Only a lone image may change its size; the others keep the sprite's.
                  if (count > 1 && (picture.s_w != w || picture.s_h != h)) {
                    // Anchor 7 with a transparent fill keeps the sprite's size for every image but
                    // a lone one.
                    picture.Resize(w, h, 7, imaging::kTransparent32);
                  }
                  next.Replace(at, std::move(picture));
                  return true;
                }) ||
                changed;
    }
    first = false;
    if (nextaction < 0 && ImageIndex > 0) {
      --ImageIndex;
    } else if (nextaction > 0 && ImageIndex < TheSprite.Count() - 1) {
      ++ImageIndex;
    } else {
      break;
    }
    m_changes.selection = true;
  }
  return changed;
}

bool CSpriteEditor::SetTransparencyBackground() {
  // Only the list is redrawn; the sprite is untouched and no undo step is made.
  if (!AskTransparency || !AskTransparency()) {
    return false;
  }
  m_changes.list = true;
  return true;
}

// Transform and Images.

bool CSpriteEditor::Effect(TChangeKind kind) {
  if (!HasImages() || !AskEffect) {
    return false;
  }
  // The dialog shows the current image, or the first, as its sample.
  const TBitmap32& picture = TheSprite.Image(HasCurrent() ? ImageIndex : 0);
  if (!AskEffect(kind, picture, true)) {
    return false;
  }
  // Whether the effect reaches one image or all comes from the dialog's shared settings.
  return ApplyEffect(kind, imaging::ChangeSettings().applyToAll);
}

bool CSpriteEditor::ApplyEffect(TChangeKind kind, bool doall) {
  if (!HasImages()) {
    return false;
  }
  // −1 makes Apply work on every image; otherwise the current image, or the first without one.
  const std::int32_t ind = doall ? -1 : (HasCurrent() ? ImageIndex : 0);
  return Change([&](TEditSprite& next) {
    std::optional<platform::ScopedProgress> scope;
    const TFrameProgress progress = StartProgress(
        scope, imaging::ChangeTitle(kind), doall ? next.Pixels() : 0, doall ? next.Count() : 1);
    const imaging::RChangeSettings& settings = imaging::ChangeSettings();
    next.Apply(
        ind, [&](TBitmap32& bm) { imaging::ApplyChange(bm, kind, settings); }, progress);
    return true;
  });
}

bool CSpriteEditor::AskResizeRequest(bool stretch) {
  if (!HasImages() || !AskResize) {
    return false;
  }
  // Only the size is refreshed; the other fields keep the answers from the last resize or stretch.
  ResizeRequest.width = TheSprite.Width();
  ResizeRequest.height = TheSprite.Height();
  return AskResize(ResizeRequest, stretch);
}

bool CSpriteEditor::ResizeCanvas() {
  return AskResizeRequest(false) && ResizeCanvas(ResizeRequest);
}

bool CSpriteEditor::ResizeCanvas(const RSpriteResize& request) {
  if (!HasImages() || request.width < 1 || request.height < 1) {
    return false;
  }
  // Corners outside 1 .. 9 become 5.
  const std::int32_t corner = request.corner >= 1 && request.corner <= 9 ? request.corner : 5;
  return Change([&](TEditSprite& next) {
    std::optional<platform::ScopedProgress> scope;
    RequireSpriteSize(next.Count(), request.width, request.height);
    // The origin is moved before the images, because KeptOrigin needs the old size that Width and
    // Height give until Apply changes the first image.
    if (request.maintainOrigin) {
      std::tie(next.i_xorigin, next.i_yorigin) =
          KeptOrigin(next.i_xorigin, next.i_yorigin, next.Width(), next.Height(), request.width,
                     request.height, corner);
    }
    const TFrameProgress progress =
        StartProgress(scope, QStringLiteral("Resize"),
                      std::int64_t{request.width} * request.height * next.Count(), next.Count());
    next.Apply(
        -1,
        [&](TBitmap32& bm) {
          bm.Resize(request.width, request.height, corner, imaging::kTransparent32);
        },
        progress);
    return true;
  });
}

bool CSpriteEditor::StretchImages() {
  return AskResizeRequest(true) && StretchImages(ResizeRequest);
}

bool CSpriteEditor::StretchImages(const RSpriteResize& request) {
  if (!HasImages() || request.width < 1 || request.height < 1) {
    return false;
  }
  return Change([&](TEditSprite& next) {
    std::optional<platform::ScopedProgress> scope;
    RequireSpriteSize(next.Count(), request.width, request.height);
    // The whole picture scales, so the origin scales with it wherever Resize Canvas last put
    // its pictures.
    if (request.maintainOrigin) {
      std::tie(next.i_xorigin, next.i_yorigin) =
          KeptOrigin(next.i_xorigin, next.i_yorigin, next.Width(), next.Height(), request.width,
                     request.height, 5);
    }
    const TFrameProgress progress =
        StartProgress(scope, QStringLiteral("Stretch Images"),
                      std::int64_t{request.width} * request.height * next.Count(), next.Count());
    next.Apply(
        -1, [&](TBitmap32& bm) { bm.Stretch(request.width, request.height, request.quality); },
        progress);
    return true;
  });
}

// The border may be 0 .. 10000 pixels.
bool CSpriteEditor::Crop() {
  if (!HasImages()) {
    return false;
  }
  const auto answer = Ui::Current().PromptNumbers(QStringLiteral("Cropping the Images"),
                                                  {{QStringLiteral("Border size:"), 0, 0, 10000}});
  return answer && !answer->empty() && Crop((*answer)[0]);
}

bool CSpriteEditor::Crop(std::int32_t border) {
  if (!HasImages() || border < 0) {
    return false;
  }
  TRect32 box = imaging::kNoRect32;
  if (!Change([&](TEditSprite& next) {
        const std::optional<TRect32> cropped = next.Crop(border);
        if (!cropped) {
          return false;
        }
        box = *cropped;
        // The origin stays on the same pixel: visible box from (5, 3) with border 2 moves origin
        // (16, 16) to (13, 15). A crop that finds nothing visible returns false, so no undo step
        // is made.
        next.i_xorigin = Saturate(std::int64_t{next.i_xorigin} + border - box.Left);
        next.i_yorigin = Saturate(std::int64_t{next.i_yorigin} + border - box.Top);
        return true;
      })) {
    return false;
  }
  // Kept for the UI to show where the images were cut.
  CropRect = box;
  return true;
}

bool CSpriteEditor::CycleLeft() {
  if (TheSprite.Count() < 2) {
    return false;
  }
  // A B C becomes B C A.
  return Change([](TEditSprite& next) {
    next.Move(0, next.Count() - 1);
    return true;
  });
}

bool CSpriteEditor::CycleRight() {
  if (TheSprite.Count() < 2) {
    return false;
  }
  // A B C becomes C A B.
  return Change([](TEditSprite& next) {
    next.Move(next.Count() - 1, 0);
    return true;
  });
}

bool CSpriteEditor::SetAlphaFromFile() {
  if (!HasImages() || !LoadImage) {
    return false;
  }
  // The mask folder is the editor's own, kept apart from the sprite and strip folders.
  const std::optional<TBitmap32> mask = LoadImage(m_alphaFolder, nullptr);
  return mask && SetAlphaFrom(*mask);
}

bool CSpriteEditor::SetAlphaFrom(const TBitmap32& mask) {
  if (!HasImages() || mask.Empty()) {
    return false;
  }
  return Change([&](TEditSprite& next) {
    TBitmap32 stretched = mask;
    // Stretched once, to the first image's size, and multiplied into the alpha of every image.
    stretched.Stretch(next.Width(), next.Height(), 3);
    std::optional<platform::ScopedProgress> scope;
    const TFrameProgress progress =
        StartProgress(scope, QStringLiteral("Set Alpha from File"), next.Pixels(), next.Count());
    next.Apply(
        -1, [&](TBitmap32& bm) { imaging::MultiplyAlphaByMask(bm, stretched); }, progress);
    return true;
  });
}

// Animation.

std::optional<std::int32_t> CSpriteEditor::AskFrames(const QString& title) {
  // 0 is accepted here, but BuildAnimation then refuses it without a change.
  const auto answer = Ui::Current().PromptNumbers(
      title, {{QStringLiteral("Number of frames:"), TheSprite.Count(), 0, kStripMost}});
  if (!answer || answer->empty()) {
    return std::nullopt;
  }
  return (*answer)[0];
}

bool CSpriteEditor::Animate(TAnimation kind, std::int32_t anchor) {
  if (!HasImages()) {
    return false;
  }
  RAnimation a;
  a.kind = kind;
  a.anchor = anchor;
  // On cancel `a.frames` becomes 0 and the lambda returns false, which ends the command.
  const auto frames = [&](const char* title) {
    const std::optional<std::int32_t> n = AskFrames(QString::fromLatin1(title));
    a.frames = n.value_or(0);
    return n.has_value();
  };
  // Lives until CreateSprite returns, since `a.other` points into it.
  std::optional<TEditSprite> other;
  // The commands that ask for nothing but the number of frames.
  static const std::map<TAnimation, const char*> kFramesOnly = {
      {TAnimation::SetLength, "Animation Length"},    {TAnimation::Stretch, "Animation Stretch"},
      {TAnimation::Disappear, "Animation Disappear"}, {TAnimation::Shrink, "Animation Shrink"},
      {TAnimation::Grow, "Animation Grow"},           {TAnimation::Flatten, "Animation Flatten"},
      {TAnimation::Raise, "Animation Raise"}};
  // These kinds ask only for a frame count, here; Reverse and Add Reverse ask nothing.
  if (const auto only = kFramesOnly.find(kind);
      only != kFramesOnly.end() && !frames(only->second)) {
    return false;
  }
  switch (kind) {
    case TAnimation::Reverse:
    case TAnimation::AddReverse:
    case TAnimation::SetLength:
    case TAnimation::Stretch:
    case TAnimation::Disappear:
    case TAnimation::Shrink:
    case TAnimation::Grow:
    case TAnimation::Flatten:
    case TAnimation::Raise:
      break;
    case TAnimation::Translate: {
      const auto answer = Ui::Current().PromptNumbers(
          QStringLiteral("Animation Translate"),
          {{QStringLiteral("Number of frames:"), TheSprite.Count(), 0, kStripMost},
           {QStringLiteral("horizontal:"), 0, -kStripMost, kStripMost},
           {QStringLiteral("vertical:"), 0, -kStripMost, kStripMost}});
      if (!answer || answer->size() < 3) {
        return false;
      }
      a.frames = (*answer)[0];
      a.dx = (*answer)[1];
      a.dy = (*answer)[2];
      break;
    }
    case TAnimation::RotateClockwise:
    case TAnimation::RotateCounterClockwise: {
      const auto answer = Ui::Current().PromptNumbers(
          QStringLiteral("Animation Rotate"),
          {{QStringLiteral("Number of frames:"), TheSprite.Count(), 0, kStripMost},
           {QStringLiteral("Degrees (0-360):"), 360, 0, 360}});
      if (!answer || answer->size() < 2) {
        return false;
      }
      a.frames = (*answer)[0];
      a.degrees = (*answer)[1];
      break;
    }
    case TAnimation::Colorize:
      // The hue comes from the effect dialog, shown for the current image; its third argument is
      // false, unlike Effect.
      if (!AskEffect || !AskEffect(TChangeKind::Colorize,
                                   TheSprite.Image(HasCurrent() ? ImageIndex : 0), false)) {
        return false;
      }
      a.hue = imaging::ChangeSettings().hue;
      a.shiftHue = imaging::ChangeSettings().hueShift;
      if (!frames("Animation Colorize")) {
        return false;
      }
      break;
    case TAnimation::Fade: {
      if (!ChooseColor) {
        return false;
      }
      const std::optional<platform::TColor> color =
          ChooseColor(imaging::ColorFromColor32(FadeColor));
      if (!color) {
        return false;
      }
      // Stored opaque, so the next Fade to Color starts from this colour.
      FadeColor = imaging::Color32FromColor(*color, 255);
      a.color = FadeColor;
      if (!frames("Animation Fade")) {
        return false;
      }
      break;
    }
    case TAnimation::Overlay:
    case TAnimation::Morph: {
      if (!LoadSprite) {
        return false;
      }
      const std::optional<CSprite> loaded =
          LoadSprite(platform::Preferences::Current().SpriteDir, nullptr);
      if (!loaded) {
        return false;
      }
      other = TEditSprite(*loaded);
      a.other = &*other;
      if (!frames(kind == TAnimation::Overlay ? "Animation Overlay" : "Animation Morph")) {
        return false;
      }
      break;
    }
  }
  return CreateSprite(a);
}

bool CSpriteEditor::CreateSprite(const RAnimation& a) {
  if (!HasImages()) {
    return false;
  }
  return Change([&](TEditSprite& next) {
    std::optional<platform::ScopedProgress> scope;
    // Used only to decide whether progress is shown: the first image's size times the frames asked
    // for, negative counted as 0.
    const std::int64_t pixels = std::int64_t{next.Width()} * next.Height() * std::max(a.frames, 0);
    const TFrameProgress progress =
        StartProgress(scope, QStringLiteral("Animation"), pixels, a.frames);
    // The new frames replace the whole sprite in one undoable step; none means nothing changes and
    // no undo step.
    std::optional<TEditSprite> built = BuildAnimation(next, a, progress);
    if (!built) {
      return false;
    }
    next = std::move(*built);
    return true;
  });
}

bool CSpriteEditor::AddASprite(const TEditSprite& spr, std::int32_t ind) {
  if (spr.Empty()) {
    return false;
  }
  const bool wasEmpty = TheSprite.Empty();
  if (!Change([&](TEditSprite& next) {
        // An empty sprite takes the added one as it is, origin included, without a placement
        // question.
        if (next.Empty()) {
          if (spr.Pixels() > kMaxSpritePixels) {
            throw std::length_error("sprite too large");
          }
          next = spr;
          return true;
        }
        std::int32_t code = 0;
        if (PlacementNeeded(next, spr)) {
          // The answer stays in AddPosition, so later adds reuse it until a command resets it to
          // ask; MergeSprite refuses any code outside 0 .. 8.
          if (AddPosition == kPlacementAsk) {
            AddPosition = AskPlacement ? AskPlacement() : kPlacementCancelled;
          }
          code = AddPosition;
        }
        return MergeSprite(next, spr, ind, code);
      })) {
    return false;
  }
  // Selection is set only when the sprite had no images before; otherwise the current image stays.
  if (wasEmpty) {
    ImageIndex = 0;
    m_changes.selection = true;
  }
  return true;
}

// Preview.

std::int32_t CSpriteEditor::PreviewInterval() const {
  // Milliseconds per frame with the speed held to 1 .. 1000; speed 12 gives 83.
  return 1000 / std::clamp(PreviewSpeed, 1, 1000);
}

TBitmap32 CSpriteEditor::PreviewFrame(const TBitmap32* background) {
  if (TheSprite.Empty()) {
    return {};
  }
  const std::int32_t w = TheSprite.Width();
  const std::int32_t h = TheSprite.Height();
  // Filled with the preview colour, made opaque, at the first image's size.
  TBitmap32 frame(w, h, imaging::Color32FromColor(PreviewColor, 255));
  if (background != nullptr && !background->Empty()) {
    TBitmap32 tile = *background;
    if (PreviewStretch) {
      // With stretching, one tile covers the frame; otherwise the loops below repeat it from the
      // corner.
      tile.Stretch(w, h, 1);
    }
    for (std::int32_t y = 0; y < h; y += tile.s_h) {
      for (std::int32_t x = 0; x < w; x += tile.s_w) {
        frame.Draw(x, y, tile, imaging::kBlendNormal);
      }
    }
  }
  // Onion skin shows the current image still over its neighbours' ghosts instead of playing.
  if (OnionSkin) {
    const std::int32_t at = HasCurrent() ? ImageIndex : 0;
    frame.Draw(0, 0, OnionGhostsOf(at), imaging::kBlendNormal);
    frame.Draw(0, 0, TheSprite.Image(at), imaging::kBlendNormal);
    return frame;
  }
  // Wraps to the first frame after the last and after images were deleted.
  if (!TheSprite.InRange(PreviewIndex)) {
    PreviewIndex = 0;
  }
  frame.Draw(0, 0, TheSprite.Image(PreviewIndex), imaging::kBlendNormal);
  // Each call shows the next image, so a timer calling at PreviewInterval plays the sprite.
  ++PreviewIndex;
  return frame;
}

TBitmap32 CSpriteEditor::OnionGhostsOf(std::int32_t index) const {
  if (!TheSprite.InRange(index)) {
    return {};
  }
  const TBitmap32& image = TheSprite.Image(index);
  // The first and last images pass null for the missing neighbour; an index outside the images
  // gives an empty bitmap.
  return imaging::OnionGhosts(index > 0 ? &TheSprite.Image(index - 1) : nullptr,
                              index + 1 < TheSprite.Count() ? &TheSprite.Image(index + 1) : nullptr,
                              image.s_w, image.s_h, OnionPercent);
}

bool CSpriteEditor::ChoosePreviewColor() {
  if (!ChooseColor) {
    return false;
  }
  const std::optional<platform::TColor> color = ChooseColor(PreviewColor);
  if (!color) {
    return false;
  }
  PreviewColor = *color;
  return true;
}

bool CSpriteEditor::ChoosePreviewBackground() {
  if (!ChooseBackground) {
    return false;
  }
  const std::optional<std::int32_t> chosen = ChooseBackground(PreviewBackground);
  if (!chosen) {
    return false;
  }
  // Answers below −1 become −1.
  PreviewBackground = std::max(*chosen, -1);
  return true;
}

// Commands by name.

namespace {

// Which editor check decides whether a command is enabled.
enum class TNeeds { Nothing, Images, Current, Undo, Redo, Paste, Left, Right };

struct RCommandEntry {
  RSpriteCommand command;
  TNeeds needs;
  std::function<bool(CSpriteEditor&)> run;
};

const std::vector<RCommandEntry>& Entries() {
  // Built once on first use, in menu order; `menu` and `submenu` are captured by reference, so
  // each entry takes the heading set at its add call.
  static const std::vector<RCommandEntry> entries = [] {
    std::vector<RCommandEntry> list;
    QString menu;
    QString submenu;
    const auto add = [&](const char* name, const char* caption, const char* shortcut, TNeeds needs,
                         std::function<bool(CSpriteEditor&)> run) {
      list.push_back(
          {{name, menu, submenu, QString::fromUtf8(caption), QString::fromLatin1(shortcut)},
           needs,
           std::move(run)});
    };
    // Every effect needs images and runs through Effect, which asks its dialog.
    const auto effect = [&](const char* name, const char* caption, const char* shortcut,
                            TChangeKind kind) {
      add(name, caption, shortcut, TNeeds::Images,
          [kind](CSpriteEditor& ed) { return ed.Effect(kind); });
    };
    // Anchor 5 is used unless a side is given.
    const auto animation = [&](const char* name, const char* caption, TAnimation kind,
                               std::int32_t anchor = 5) {
      add(name, caption, "", TNeeds::Images,
          [kind, anchor](CSpriteEditor& ed) { return ed.Animate(kind, anchor); });
    };

    menu = QStringLiteral("File");
    add("New", "&New...", "Ctrl+N", TNeeds::Nothing,
        [](CSpriteEditor& ed) { return ed.NewSprite(); });
    add("CreateFromFile", "&Create from File...", "Ctrl+O", TNeeds::Nothing,
        [](CSpriteEditor& ed) { return ed.CreateFromFile(); });
    add("AddFromFile", "&Add from File...", "Ctrl+A", TNeeds::Nothing,
        [](CSpriteEditor& ed) { return ed.AddFromFile(); });
    add("SaveAsPng", "&Save as PNG File...", "Ctrl+S", TNeeds::Images,
        [](CSpriteEditor& ed) { return ed.SaveAsPng(); });
    add("CreateFromStrip", "Create from Str&ip...", "Ctrl+I", TNeeds::Nothing,
        [](CSpriteEditor& ed) { return ed.CreateFromStrip(); });
    add("AddFromStrip", "Add from Stri&p...", "Ctrl+P", TNeeds::Nothing,
        [](CSpriteEditor& ed) { return ed.AddFromStrip(); });
    add("CloseSaving", "&Close Saving Changes", "", TNeeds::Nothing, [](CSpriteEditor& ed) {
      ed.CloseSaving();
      return true;
    });

    menu = QStringLiteral("Edit");
    add("Undo", "&Undo", "Ctrl+Z", TNeeds::Undo, [](CSpriteEditor& ed) { return ed.Undo(); });
    add("Redo", "&Redo", "Ctrl+Shift+Z", TNeeds::Redo, [](CSpriteEditor& ed) { return ed.Redo(); });
    add("Cut", "Cu&t", "Ctrl+X", TNeeds::Current, [](CSpriteEditor& ed) { return ed.Cut(); });
    add("Copy", "&Copy", "Ctrl+C", TNeeds::Current, [](CSpriteEditor& ed) { return ed.Copy(); });
    add("Paste", "&Paste", "Ctrl+V", TNeeds::Paste, [](CSpriteEditor& ed) { return ed.Paste(); });
    effect("Erase", "&Erase...", "Shift+Del", TChangeKind::EraseToColor);
    add("Delete", "&Delete", "Del", TNeeds::Current, [](CSpriteEditor& ed) { return ed.Delete(); });
    add("MoveLeft", "Move &Left", "Ctrl+L", TNeeds::Left,
        [](CSpriteEditor& ed) { return ed.MoveLeft(); });
    add("MoveRight", "Move &Right", "Ctrl+R", TNeeds::Right,
        [](CSpriteEditor& ed) { return ed.MoveRight(); });
    add("AddEmpty", "&Add Empty", "Shift+A", TNeeds::Nothing,
        [](CSpriteEditor& ed) { return ed.AddEmpty(); });
    add("InsertEmpty", "&Insert Empty", "Shift+I", TNeeds::Nothing,
        [](CSpriteEditor& ed) { return ed.InsertEmpty(); });
    add("Edit", "Edi&t...", "Ctrl+E", TNeeds::Current,
        [](CSpriteEditor& ed) { return ed.EditCurrent(); });
    add("TransparencyBackground", "Set &Transparency Background...", "", TNeeds::Nothing,
        [](CSpriteEditor& ed) { return ed.SetTransparencyBackground(); });

    menu = QStringLiteral("Transform");
    effect("Shift", "&Shift...", "Ctrl+Alt+S", TChangeKind::Shift);
    effect("MirrorFlip", "&Mirror/Flip...", "Ctrl+Alt+M", TChangeKind::MirrorFlip);
    effect("Rotate", "&Rotate...", "Ctrl+Alt+R", TChangeKind::Rotate);
    effect("Scale", "Sc&ale...", "Ctrl+Alt+A", TChangeKind::Scale);
    effect("Skew", "S&kew...", "Ctrl+Alt+K", TChangeKind::Skew);
    add("ResizeCanvas", "Resize &Canvas...", "Ctrl+Alt+C", TNeeds::Images,
        [](CSpriteEditor& ed) { return ed.ResizeCanvas(); });
    add("Stretch", "Str&etch...", "Ctrl+Alt+E", TNeeds::Images,
        [](CSpriteEditor& ed) { return ed.StretchImages(); });
    add("Crop", "Cro&p...", "Ctrl+Alt+P", TNeeds::Images,
        [](CSpriteEditor& ed) { return ed.Crop(); });
    add("CycleLeft", "Cycle &Left", "Ctrl+Shift+L", TNeeds::Images,
        [](CSpriteEditor& ed) { return ed.CycleLeft(); });
    add("CycleRight", "Cycle &Right", "Ctrl+Shift+R", TNeeds::Images,
        [](CSpriteEditor& ed) { return ed.CycleRight(); });

    menu = QStringLiteral("Images");
    effect("BlackWhite", "Black and &White...", "Ctrl+Shift+W", TChangeKind::BlackAndWhite);
    effect("Colorize", "&Colorize...", "Ctrl+Shift+C", TChangeKind::Colorize);
    effect("ColorizePartial", "C&olorize Partial...", "Ctrl+Shift+O", TChangeKind::ColorizePartial);
    effect("Intensity", "&Intensity...", "Ctrl+Shift+I", TChangeKind::ValueSaturation);
    effect("Invert", "In&vert...", "Ctrl+Shift+V", TChangeKind::Invert);
    effect("Opaque", "&Make Opaque...", "Ctrl+Shift+M", TChangeKind::Opaque);
    effect("EraseColor", "&Erase a Color...", "Ctrl+Shift+E", TChangeKind::MakeTransparent);
    effect("SmoothEdges", "&Smooth Edges...", "Ctrl+Shift+S", TChangeKind::SmoothEdges);
    effect("Opacity", "O&pacity...", "Ctrl+Shift+T", TChangeKind::Opacity);
    effect("Fade", "&Fade...", "Ctrl+Shift+F", TChangeKind::Fade);
    effect("Blur", "&Blur...", "Ctrl+Shift+B", TChangeKind::Blur);
    effect("Sharpen", "S&harpen...", "Ctrl+Shift+H", TChangeKind::Sharpen);
    effect("Outline", "O&utline...", "Ctrl+Shift+U", TChangeKind::Outline);
    effect("Shadow", "Sha&dow...", "Ctrl+Shift+D", TChangeKind::Shadow);
    effect("Glow", "&Glow...", "Ctrl+Shift+G", TChangeKind::Glow);
    // Buttonize as in the image editor; Cycle Right keeps Ctrl+Shift+R.
    effect("Buttonize", "B&uttonize...", "Ctrl+Shift+N", TChangeKind::Buttonize);
    effect("Gradient", "G&radient Fill...", "Ctrl+Shift+J", TChangeKind::Gradient);
    add("SetAlpha", "Set &Alpha from File...", "Ctrl+Shift+A", TNeeds::Images,
        [](CSpriteEditor& ed) { return ed.SetAlphaFromFile(); });

    menu = QStringLiteral("Animation");
    animation("SetLength", "Set &Length...", TAnimation::SetLength);
    animation("AnimationStretch", "&Stretch...", TAnimation::Stretch);
    animation("Reverse", "&Reverse", TAnimation::Reverse);
    animation("AddReverse", "&Add Reverse", TAnimation::AddReverse);
    animation("Translate", "&Translation Sequence...", TAnimation::Translate);
    submenu = QStringLiteral("R&otation Sequence");
    animation("RotateClockwise", "&Clockwise", TAnimation::RotateClockwise);
    animation("RotateCounterClockwise", "C&ounter-Clockwise", TAnimation::RotateCounterClockwise);
    submenu.clear();
    animation("AnimationColorize", "&Colorize...", TAnimation::Colorize);
    animation("FadeToColor", "&Fade to Color...", TAnimation::Fade);
    animation("Disappear", "&Disappear", TAnimation::Disappear);
    const struct {
      const char* name;
      const char* caption;
      std::int32_t anchor;
    } sides[] = {{"Center", "&Center", 5},
                 {"Left", "&Left", 4},
                 {"Right", "&Right", 6},
                 {"Top", "&Top", 8},
                 {"Bottom", "&Bottom", 2}};
    const struct {
      const char* name;
      const char* submenu;
      TAnimation kind;
    } scalings[] = {{"Shrink", "S&hrink", TAnimation::Shrink},
                    {"Grow", "&Grow", TAnimation::Grow},
                    {"Flatten", "Flatte&n...", TAnimation::Flatten},
                    {"Raise", "Ra&ise...", TAnimation::Raise}};
    // Names join the scaling and the side, e.g. "Shrink" + "Left" gives "ShrinkLeft"; Flatten and
    // Raise skip the centre, so 18 entries come from these loops.
    for (const auto& scaling : scalings) {
      submenu = QString::fromLatin1(scaling.submenu);
      for (const auto& side : sides) {
        const bool flat = scaling.kind == TAnimation::Flatten || scaling.kind == TAnimation::Raise;
        if (flat && side.anchor == 5) {
          continue;
        }
        const std::string name = std::string(scaling.name) + side.name;
        animation(name.c_str(), side.caption, scaling.kind, side.anchor);
      }
    }
    submenu.clear();
    animation("Overlay", "&Overlay...", TAnimation::Overlay);
    animation("Morph", "&Morph...", TAnimation::Morph);
    return list;
  }();
  return entries;
}

// A linear search; the first entry with the name wins.
const RCommandEntry* FindEntry(std::string_view name) {
  for (const RCommandEntry& entry : Entries()) {
    if (entry.command.name == name) {
      return &entry;
    }
  }
  return nullptr;
}

}  // namespace

const std::vector<RSpriteCommand>& CSpriteEditor::Commands() {
  // Copies the descriptions once, in menu order.
  static const std::vector<RSpriteCommand> commands = [] {
    std::vector<RSpriteCommand> list;
    for (const RCommandEntry& entry : Entries()) {
      list.push_back(entry.command);
    }
    return list;
  }();
  return commands;
}

// Unknown names are disabled.
bool CSpriteEditor::Enabled(std::string_view name) const {
  const RCommandEntry* entry = FindEntry(name);
  if (entry == nullptr) {
    return false;
  }
  switch (entry->needs) {
    case TNeeds::Nothing:
      return true;
    case TNeeds::Images:
      return HasImages();
    case TNeeds::Current:
      return HasCurrent();
    case TNeeds::Undo:
      return CanUndo();
    case TNeeds::Redo:
      return CanRedo();
    case TNeeds::Paste:
      return CanPaste();
    case TNeeds::Left:
      return CanMoveLeft();
    case TNeeds::Right:
      return CanMoveRight();
  }
  return false;
}

bool CSpriteEditor::Run(std::string_view name) {
  const RCommandEntry* entry = FindEntry(name);
  // Checks Enabled again, so a command run by name or shortcut never acts in a state where the
  // menu would disable it.
  return entry != nullptr && Enabled(name) && entry->run(*this);
}

}  // namespace model
