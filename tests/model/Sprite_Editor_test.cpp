/*
 * Tests CSpriteEditor, the command layer over the TEditSprite it edits: where added images are
 * placed, clipboard work, list commands and the current image, generated animations, canvas
 * resize, stretch and crop with the origin, strip files, size caps, the undo ring, effects with
 * progress, the image-editor loop, closing, the command table, preview and onion skin. The
 * SpriteEditorTest fixture installs a RecordingUi and replaces each editor hook with a lambda that
 * records its arguments and answers from fixture fields, so a test sets those fields, runs a
 * command and then reads what was asked. Pictures are written as rows of letters and compared
 * through Matches, where '*' accepts any opaque pixel.
 */
#include "model/Sprite_Editor.h"

#include "imaging/Bitmap32_Effects.h"
#include "imaging/Bitmap32_Files.h"
#include "model/Sprite_Class.h"
#include "platform/Platform_Preferences.h"
#include "platform/Platform_RecordingUi.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace model {
namespace {

using imaging::MakeColor32;
using imaging::TBitmap32;
using imaging::TChangeKind;
using imaging::TColor32;
using imaging::TRect32;
using platform::RecordingUi;
using platform::ScopedUi;

// The one message every refused oversize operation below must show, and nothing else.
const QString kTooLarge = QStringLiteral("Sprite is too large to create.");

// Pictures as rows of letters: R, G, B, Y opaque colours, '.' transparent. In expectations '*'
// stands for any opaque colour (what resampling makes of the letters).
TColor32 ColorOf(char c) {
  // Any other character, '.' included, gives a transparent pixel.
  switch (c) {
    case 'R':
      return 0xFFFF0000u;
    case 'G':
      return 0xFF00FF00u;
    case 'B':
      return 0xFF0000FFu;
    case 'Y':
      return 0xFFFFFF00u;
    default:
      return imaging::kTransparent32;
  }
}

// The width comes from the first row; every row is meant to be as long.
TBitmap32 Picture(const std::vector<std::string>& rows) {
  TBitmap32 bm(static_cast<std::int32_t>(rows.front().size()),
               static_cast<std::int32_t>(rows.size()));
  for (std::size_t y = 0; y < rows.size(); ++y) {
    for (std::size_t x = 0; x < rows[y].size(); ++x) {
      bm.SetPixel(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), ColorOf(rows[y][x]));
    }
  }
  return bm;
}

std::vector<std::string> Rows(const TBitmap32& bm) {
  std::vector<std::string> rows;
  for (std::int32_t y = 0; y < bm.s_h; ++y) {
    std::string row;
    for (std::int32_t x = 0; x < bm.s_w; ++x) {
      const TColor32 c = bm.GetPixel(x, y);
      // Opaque pixels read as '*', fully transparent as '.', and any partial alpha as '?'; the
      // loop below then turns an exact match of one of the four colours into its letter.
      char letter = imaging::Alpha32(c) == 255 ? '*' : imaging::Alpha32(c) == 0 ? '.' : '?';
      for (const char known : {'R', 'G', 'B', 'Y'}) {
        if (c == ColorOf(known)) {
          letter = known;
        }
      }
      row += letter;
    }
    rows.push_back(row);
  }
  return rows;
}

// '*' in `expected` matches any opaque pixel.
bool Matches(const std::vector<std::string>& expected, const TBitmap32& bm) {
  // Sizes must agree in both directions before any pixel is compared.
  const std::vector<std::string> rows = Rows(bm);
  if (rows.size() != expected.size()) {
    return false;
  }
  for (std::size_t y = 0; y < rows.size(); ++y) {
    if (rows[y].size() != expected[y].size()) {
      return false;
    }
    for (std::size_t x = 0; x < rows[y].size(); ++x) {
      // '*' accepts any pixel with alpha 255, the four named colours included; every other letter
      // must equal what Rows reads, so an expected '.' fails on a half-transparent pixel.
      if (expected[y][x] == '*' ? imaging::Alpha32(bm.GetPixel(static_cast<std::int32_t>(x),
                                                               static_cast<std::int32_t>(y))) != 255
                                : expected[y][x] != rows[y][x]) {
        return false;
      }
    }
  }
  return true;
}

std::string Show(const TBitmap32& bm) {
  // Rows joined by '/', for failure messages: a 2 x 2 picture with red at the top left shows as
  // "R./../".
  std::string text;
  for (const std::string& row : Rows(bm)) {
    text += row + '/';
  }
  return text;
}

// A 1 x 1 image standing for a letter: its red channel holds the letter.
TBitmap32 Letter(char c) {
  return TBitmap32(1, 1, MakeColor32(static_cast<std::uint8_t>(c), 0, 0, 255));
}

CSprite LetterSprite(const std::string& letters) {
  CSprite sprite;
  for (const char c : letters) {
    sprite.i_bitmap.push_back(Letter(c));
  }
  return sprite;
}

TEditSprite Letters(const std::string& letters) {
  // The images pass through a CSprite first, the same way an opened sprite reaches the editor.
  return TEditSprite(LetterSprite(letters));
}

// Sprites near the budget are made of one picture shared by every frame, so that the test holds
// little memory while the sprite counts in full.
TEditSprite Shared(std::int32_t w, std::int32_t h, std::int32_t frames) {
  // frames counts every image, the first included: Shared(w, h, 17) holds 17 images.
  TEditSprite sprite;
  sprite.Add(TBitmap32(w, h));
  for (std::int32_t i = 1; i < frames; ++i) {
    sprite.AddFrom(sprite, 0);
  }
  return sprite;
}

std::string Names(const TEditSprite& sprite) {
  std::string names;
  for (std::int32_t i = 0; i < sprite.Count(); ++i) {
    const TColor32 c = sprite.Image(i).GetPixel(0, 0);
    names += imaging::Alpha32(c) == 0 ? '.' : static_cast<char>(imaging::Red32(c));
  }
  return names;
}

// The captions of the number prompts shown, in order.
QStringList Prompts(const RecordingUi& ui) {
  QStringList captions;
  for (const RecordingUi::Shown& shown : ui.History()) {
    if (shown.what == RecordingUi::What::PromptNumbers) {
      captions << shown.text;
    }
  }
  return captions;
}

// An editor opened on a sprite, every hook answering from the fixture's fields.
class SpriteEditorTest : public testing::Test {
 public:
  // The effect and strip settings are global and some tests change them, so both are reset here
  // before each test.
  void SetUp() override {
    imaging::ChangeSettings() = imaging::RChangeSettings();
    StripSettings() = RStripSettings();
    ed.AskPlacement = [this] {
      ++placementAsked;
      return placement;
    };
    // The record keeps the red channel of the picture's first pixel, which for letter images tells
    // which image the dialog was shown.
    ed.AskEffect = [this](TChangeKind kind, const TBitmap32& picture, bool askApplyToAll) {
      effectAsked.push_back(
          {kind, static_cast<char>(imaging::Red32(picture.GetPixel(0, 0))), askApplyToAll});
      return effectAnswer;
    };
    ed.ReadClipboard = [this] { return clipboard; };
    ed.WriteClipboard = [this](const TBitmap32& bm) { clipboard = bm; };
    ed.ClipboardHasBitmap = [this] { return clipboard.has_value(); };
    // When the caller asks where the sprite came from and a sprite is loaded, a fixed file list is
    // filled in along with a reader that returns true.
    ed.LoadSprite = [this](QString& folder, RLoadedFrom* from) -> std::optional<CSprite> {
      loadFolders.push_back(folder);
      if (from != nullptr && loadedSprite) {
        *from = {{QStringLiteral("/pictures/walk.png")}, [](CRecord&) { return true; }};
      }
      return loadedSprite;
    };
    // The reader filled in here returns loadedImage again, so reading the source anew gives the
    // same picture.
    ed.LoadImage = [this](QString& folder, RPictureFrom* from) -> std::optional<TBitmap32> {
      loadFolders.push_back(folder);
      if (from != nullptr && loadedImage) {
        *from = {QStringLiteral("/pictures/strip.png"), [this] { return loadedImage; }};
      }
      return loadedImage;
    };
    // The settings proposed are recorded before they are replaced; without stripAnswer the dialog
    // counts as cancelled and the settings are left as they came.
    ed.AskStrip = [this](const TBitmap32&, RStripSettings& settings) {
      stripAsked.push_back(settings);
      if (stripAnswer) {
        settings = *stripAnswer;
      }
      return stripAnswer.has_value();
    };
    // The size proposed is recorded before the answer overwrites the request; no resizeAnswer
    // means the dialog was cancelled.
    ed.AskResize = [this](RSpriteResize& request, bool stretch) {
      resizeAsked.push_back({request.width, request.height, stretch});
      if (resizeAnswer) {
        request = *resizeAnswer;
      }
      return resizeAnswer.has_value();
    };
  }

  // Begins editing under the name "spr_ball" and then takes the pending changes; tests expect
  // IsChanged and CanUndo to be false right after.
  void Open(const CSprite& sprite) {
    ed.Begin(sprite, QStringLiteral("spr_ball"));
    ed.TakeChanges();
  }
  void Open(const std::string& letters) { Open(LetterSprite(letters)); }

  struct Asked {
    TChangeKind kind;
    char picture;  // the red channel of its first pixel
    bool applyToAll;
  };
  struct ResizeAsked {
    std::int32_t w, h;
    bool stretch;
  };

  // installed is declared after ui, so it is built after it and dropped before it, and ed comes
  // after both.
  RecordingUi ui;
  ScopedUi installed{ui};
  CSpriteEditor ed;
  // Answer of the placement dialog, set by each test that needs one; placementAsked counts how
  // often the dialog was shown.
  std::int32_t placement = -1;
  std::int32_t placementAsked = 0;
  // The effect dialog accepts unless a test sets this to false.
  bool effectAnswer = true;
  std::vector<Asked> effectAsked;
  std::optional<TBitmap32> clipboard;
  std::optional<CSprite> loadedSprite;
  std::optional<TBitmap32> loadedImage;
  std::vector<QString> loadFolders;
  std::optional<RStripSettings> stripAnswer;
  std::vector<RStripSettings> stripAsked;
  std::optional<RSpriteResize> resizeAnswer;
  std::vector<ResizeAsked> resizeAsked;
};

// Placement codes: a 4 x 2 sprite image gets a 2 x 4 image added, so that each of the three
// sizes differs from both.
TEST_F(SpriteEditorTest, EachPlacementCodeBringsBothSidesToItsSize) {
  // Codes 0 to 2 bring both to the old 4 x 2 size, 3 to 5 to the added 2 x 4 size and 6 to 8 to
  // the 4 x 4 union. Within each group the first keeps the picture at the top left, the second
  // centres it (the added rows GG and BB land in the middle of two rows, one column in) and the
  // third stretches it, which the '*' rows show.
  const std::vector<std::string> old = {"RGBY", "RGBY"};
  const std::vector<std::string> added = {"RR", "GG", "BB", "YY"};
  const struct {
    std::int32_t code;
    std::vector<std::string> old;
    std::vector<std::string> added;
  } cases[] = {
      {0, old, {"RR..", "GG.."}},
      {1, old, {".GG.", ".BB."}},
      {2, old, {"****", "****"}},
      {3, {"RG", "RG", "..", ".."}, added},
      {4, {"..", "GB", "GB", ".."}, added},
      {5, {"**", "**", "**", "**"}, added},
      {6, {"RGBY", "RGBY", "....", "...."}, {"RR..", "GG..", "BB..", "YY.."}},
      {7, {"....", "RGBY", "RGBY", "...."}, {".RR.", ".GG.", ".BB.", ".YY."}},
      {8, {"****", "****", "****", "****"}, {"****", "****", "****", "****"}},
  };
  for (const auto& c : cases) {
    CSprite sprite;
    sprite.i_bitmap.push_back(Picture(old));
    Open(sprite);
    TEditSprite adding;
    adding.Add(Picture(added));
    // kPlacementAsk makes the editor ask the placement dialog, which answers with the case's code.
    ed.AddPosition = kPlacementAsk;
    placement = c.code;
    placementAsked = 0;
    ASSERT_TRUE(ed.AddASprite(adding, 1)) << c.code;
    EXPECT_EQ(placementAsked, 1);
    ASSERT_EQ(ed.TheSprite.Count(), 2);
    EXPECT_TRUE(Matches(c.old, ed.TheSprite.Image(0)))
        << c.code << ": " << Show(ed.TheSprite.Image(0));
    EXPECT_TRUE(Matches(c.added, ed.TheSprite.Image(1)))
        << c.code << ": " << Show(ed.TheSprite.Image(1));
  }
}

TEST_F(SpriteEditorTest, ACancelledPlacementChangesNothingAtAll) {
  // The clipboard holds a 3 x 3 picture while the sprite's images are 1 x 1, so the paste needs a
  // placement, and the dialog is cancelled.
  Open("ABCDE");
  ed.Select(2);
  placement = kPlacementCancelled;
  clipboard = TBitmap32(3, 3, 0xFF00FF00u);
  EXPECT_FALSE(ed.Paste());
  EXPECT_EQ(placementAsked, 1);
  EXPECT_EQ(Names(ed.TheSprite), "ABCDE");
  EXPECT_EQ(ed.ImageIndex, 2);
  // A cancel leaves no change mark and no undo state, besides keeping images and the current
  // index.
  EXPECT_FALSE(ed.IsChanged);
  EXPECT_FALSE(ed.CanUndo());
}

TEST_F(SpriteEditorTest, AddedImagesGoBeforeTheIndexOrAtTheEnd) {
  // A negative index adds at the front and one past the end at the end; both added images stay
  // together in their order.
  const struct {
    std::int32_t ind;
    const char* after;
  } cases[] = {{-3, "XYABC"}, {0, "XYABC"}, {1, "AXYBC"}, {3, "ABCXY"}, {9, "ABCXY"}};
  for (const auto& c : cases) {
    Open("ABC");
    EXPECT_TRUE(ed.AddASprite(Letters("XY"), c.ind));
    EXPECT_EQ(Names(ed.TheSprite), c.after) << c.ind;
  }
  // Letters "XY" are 1 x 1 like the sprite, so the placement dialog is never shown.
  EXPECT_EQ(placementAsked, 0) << "same sizes need no placement";
}

TEST_F(SpriteEditorTest, AnEmptySpriteBecomesTheAddedOneWithItsOrigin) {
  Open(CSprite());
  EXPECT_EQ(ed.ImageIndex, -1);
  // The adding sprite holds one 7 x 5 image; an empty sprite takes its size and origin as they
  // are.
  TEditSprite adding(7, 5);
  adding.i_xorigin = 3;
  adding.i_yorigin = 4;
  EXPECT_TRUE(ed.AddASprite(adding, 0));
  EXPECT_EQ(ed.TheSprite.Width(), 7);
  EXPECT_EQ(ed.TheSprite.i_xorigin, 3);
  EXPECT_EQ(ed.ImageIndex, 0);
  EXPECT_EQ(placementAsked, 0);
}

// The sprite can follow its files only while it is exactly what Create from File read.
TEST_F(SpriteEditorTest, CreateFromFileRemembersItsFilesUntilTheNextChange) {
  CSprite loaded;
  loaded.AddBitmap(TBitmap32(4, 4, 0xFF00FF00u));
  loadedSprite = loaded;
  // LoadedFrom holds the files and reader of the last Create from File until any other change.
  ASSERT_TRUE(ed.CreateFromFile());
  ASSERT_TRUE(ed.LoadedFrom);
  EXPECT_EQ(ed.LoadedFrom->files, QStringList{QStringLiteral("/pictures/walk.png")});
  // Adding from a file changes the sprite without being a load of it, so LoadedFrom is dropped.
  ASSERT_TRUE(ed.AddFromFile());
  EXPECT_FALSE(ed.LoadedFrom) << "Add from File is not a load of the whole sprite";
  ASSERT_TRUE(ed.CreateFromFile());
  ASSERT_TRUE(ed.AddEmpty());
  EXPECT_FALSE(ed.LoadedFrom);
  ASSERT_TRUE(ed.CreateFromFile());
  // Undo also drops LoadedFrom: the state undone to is not the loaded one.
  ed.Undo();
  EXPECT_FALSE(ed.LoadedFrom);

  // A strip is cut again with the settings of its own cut.
  loadedImage = TBitmap32(8, 4, 0xFF0000FFu);
  RStripSettings two;
  two.number = 2;
  two.perRow = 2;
  two.width = 4;
  two.height = 4;
  stripAnswer = two;
  ASSERT_TRUE(ed.CreateFromStrip());
  ASSERT_TRUE(ed.LoadedFrom);
  EXPECT_EQ(ed.LoadedFrom->files, QStringList{QStringLiteral("/pictures/strip.png")});
  // The global settings now ask for one cell, but the reader still cuts two frames, so the reader
  // keeps the settings of its own cut.
  StripSettings().number = 1;
  CSprite again;
  ASSERT_TRUE(ed.LoadedFrom->reader(again));
  EXPECT_EQ(again.Count(), 2);
  EXPECT_EQ(again.Width(), 4);
}

TEST_F(SpriteEditorTest, AddFromFilePlacesSmallImagesInTheCentre) {
  CSprite sprite;
  // A 32 x 32 sprite gets two 16 x 16 images, placement code 1 centres them.
  sprite.i_bitmap.push_back(TBitmap32(32, 32, 0xFF000000u));
  Open(sprite);
  CSprite small;
  small.i_bitmap.assign(2, TBitmap32(16, 16, 0xFF00FF00u));
  loadedSprite = small;
  placement = 1;
  ASSERT_TRUE(ed.AddFromFile());
  EXPECT_EQ(placementAsked, 1) << "one command asks once";
  ASSERT_EQ(ed.TheSprite.Count(), 3);
  const TBitmap32& added = ed.TheSprite.Image(2);
  EXPECT_EQ(added.s_w, 32);
  // Centring puts the 16 x 16 picture at (32 - 16) / 2 = 8, so it reaches 8 + 16 - 1 = 23 on both
  // axes.
  EXPECT_EQ(added.BoundingBox(0), (TRect32{8, 8, 23, 23}));
  // The file dialog starts in the preferred sprite folder.
  EXPECT_EQ(loadFolders, std::vector<QString>{platform::Preferences::Current().SpriteDir});
}

TEST_F(SpriteEditorTest, PasteInsertsBeforeTheCurrentImageWhichStaysCurrent) {
  Open("ABCDE");
  ed.Select(2);
  clipboard = Letter('X');
  // The paste goes before image 2 ('C'), and the current index moves to 3 so that it still names
  // 'C'.
  ASSERT_TRUE(ed.Paste());
  EXPECT_EQ(Names(ed.TheSprite), "ABXCDE");
  EXPECT_EQ(ed.ImageIndex, 3);
  EXPECT_TRUE(ed.IsChanged);

  ed.Select(-1);
  clipboard = Letter('Z');
  // With no current image the paste goes to the end.
  ASSERT_TRUE(ed.Paste());
  EXPECT_EQ(Names(ed.TheSprite), "ABXCDEZ");
  EXPECT_EQ(ed.ImageIndex, 6) << "without a current image the pasted one becomes current";
}

TEST_F(SpriteEditorTest, CopyMarksATransparentCornerSoThatPasteKeepsTheAlpha) {
  CSprite sprite;
  // Pixel 0,0 is fully transparent and pixel 1,0 opaque.
  TBitmap32 image(2, 1, imaging::kTransparent32);
  image.SetPixel(1, 0, 0xFF0000FFu);
  sprite.i_bitmap.push_back(image);
  Open(sprite);
  ASSERT_TRUE(ed.Copy());
  ASSERT_TRUE(clipboard);
  // The copy on the clipboard carries the value 0x01000000 at pixel 0,0 in place of the fully
  // transparent pixel.
  EXPECT_EQ(clipboard->GetPixel(0, 0), 0x01000000u);
  EXPECT_EQ(ed.TheSprite.Image(0).GetPixel(0, 0), 0x00000000u) << "the image itself keeps it";
  ASSERT_TRUE(ed.Paste());
  // Pasting turns the mark back: the pasted image, inserted before image 0, equals the original
  // pixel for pixel.
  EXPECT_EQ(ed.TheSprite.Image(0).s_data, image.s_data);
}

// Each case states the order after one command and where the current index ends: moves follow the
// moved image, moves past either end change nothing, deleting the last image steps back, added and
// inserted empty images become current, and cycling turns the whole list while the index stays.
TEST_F(SpriteEditorTest, ListCommandsKeepTheCurrentImageOnTheImageTheyMove) {
  const struct {
    const char* command;
    std::int32_t start;
    const char* after;
    std::int32_t index;
  } cases[] = {
      {"MoveLeft", 2, "ACBD", 1},  {"MoveRight", 1, "ACBD", 2},    {"MoveLeft", 0, "ABCD", 0},
      {"MoveRight", 3, "ABCD", 3}, {"Delete", 3, "ABC", 2},        {"Delete", 1, "ACD", 1},
      {"AddEmpty", 1, "ABCD.", 4}, {"InsertEmpty", 1, "A.BCD", 1}, {"InsertEmpty", -1, "ABCD.", 4},
      {"CycleLeft", 1, "BCDA", 1}, {"CycleRight", 1, "DABC", 1},   {"Cut", 0, "BCD", 0},
  };
  for (const auto& c : cases) {
    Open("ABCD");
    ed.Select(c.start);
    ed.Run(c.command);
    EXPECT_EQ(Names(ed.TheSprite), c.after) << c.command << " from " << c.start;
    EXPECT_EQ(ed.ImageIndex, c.index) << c.command << " from " << c.start;
  }
}

// A nullptr for frames means the command must fail and leave the source; failing cases include a
// length of 0, a single frame for Translate, Disappear and Fade, and an Overlay without a sprite.
// Stretch keeps frame floor(i·4/6) for i from 0 to 5, that is 0, 0, 1, 2, 2, 3, giving AABCCD.
TEST_F(SpriteEditorTest, EveryAnimationCommandMakesItsFramesAndKeepsTheOrigin) {
  const struct {
    const char* what;
    const char* source;
    RAnimation a;
    const char* frames;  // nullptr: the condition fails
  } cases[] = {
      {"Set Length", "ABCD", {TAnimation::SetLength, 6}, "ABCDAB"},
      {"Set Length shorter", "ABCD", {TAnimation::SetLength, 3}, "ABC"},
      {"Set Length 0", "ABCD", {TAnimation::SetLength, 0}, nullptr},
      {"Stretch longer", "ABCD", {TAnimation::Stretch, 6}, "AABCCD"},
      {"Stretch shorter", "ABCD", {TAnimation::Stretch, 2}, "AC"},
      {"Reverse", "ABCD", {TAnimation::Reverse}, "DCBA"},
      {"Add Reverse", "ABC", {TAnimation::AddReverse}, "ABCCBA"},
      {"Translate 1", "ABCD", {TAnimation::Translate, 1, 4}, nullptr},
      {"Disappear 1", "ABCD", {TAnimation::Disappear, 1}, nullptr},
      {"Fade 1", "ABCD", {TAnimation::Fade, 1}, nullptr},
      {"Shrink without that side", "AB", {TAnimation::Shrink, 2, 0, 0, 0, 0, false, 0, 7}, nullptr},
      {"Flatten at the centre", "AB", {TAnimation::Flatten, 2, 0, 0, 0, 0, false, 0, 5}, nullptr},
      {"Overlay without a sprite", "AB", {TAnimation::Overlay, 2}, nullptr},
  };
  for (const auto& c : cases) {
    CSprite sprite = LetterSprite(c.source);
    sprite.i_xorig = 5;
    sprite.i_yorig = -6;
    Open(sprite);
    // Success and undo go together: a generated animation leaves an undo state, a failed one
    // leaves none.
    EXPECT_EQ(ed.CreateSprite(c.a), c.frames != nullptr) << c.what;
    EXPECT_EQ(Names(ed.TheSprite), c.frames ? c.frames : c.source) << c.what;
    EXPECT_EQ(ed.TheSprite.i_xorigin, 5) << c.what;
    EXPECT_EQ(ed.TheSprite.i_yorigin, -6) << c.what;
    EXPECT_EQ(ed.CanUndo(), c.frames != nullptr) << c.what;
  }
}

// Frames whose pixels change: one tiny source image, each frame's rows.
TEST_F(SpriteEditorTest, AnimationFramesChangeByTheirPosition) {
  // The second field is the number of frames, the third for Translate the distance.
  RAnimation translate{TAnimation::Translate, 4, 2};
  RAnimation shrinkCentre{TAnimation::Shrink, 2};
  RAnimation shrinkLeft{TAnimation::Shrink, 2};
  // The expected frames show anchor 4 keeping the left side, 2 the bottom, 8 the top and 6 the
  // right; without an anchor the picture shrinks to the centre.
  shrinkLeft.anchor = 4;
  RAnimation grow{TAnimation::Grow, 2};
  grow.anchor = 2;
  RAnimation flattenTop{TAnimation::Flatten, 2};
  flattenTop.anchor = 8;
  RAnimation raiseRight{TAnimation::Raise, 2};
  raiseRight.anchor = 6;
  const std::vector<std::string> square = {"RRRR", "RRRR", "RRRR", "RRRR"};
  const struct {
    const char* what;
    std::vector<std::string> source;
    RAnimation a;
    std::vector<std::vector<std::string>> frames;
  } cases[] = {
      // Shifts round(2·i/4): 0, 0.5 → 0, 1, 1.5 → 2.
      {"Translate", {"R..."}, translate, {{"R..."}, {"R..."}, {".R.."}, {"..R."}}},
      {"Shrink centre", square, shrinkCentre, {square, {"....", ".**.", ".**.", "...."}}},
      {"Shrink left", square, shrinkLeft, {square, {"....", "**..", "**..", "...."}}},
      {"Grow bottom", square, grow, {{"....", "....", ".**.", ".**."}, square}},
      {"Flatten top", square, flattenTop, {square, {"****", "****", "....", "...."}}},
      {"Raise right", square, raiseRight, {{"..**", "..**", "..**", "..**"}, square}},
  };
  // Each frame is compared row by row, '*' for the opaque pixels that resampling makes.
  for (const auto& c : cases) {
    CSprite sprite;
    sprite.i_bitmap.push_back(Picture(c.source));
    Open(sprite);
    ASSERT_TRUE(ed.CreateSprite(c.a)) << c.what;
    ASSERT_EQ(ed.TheSprite.Count(), static_cast<std::int32_t>(c.frames.size())) << c.what;
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
      EXPECT_TRUE(Matches(c.frames[i], ed.TheSprite.Image(static_cast<std::int32_t>(i))))
          << c.what << " frame " << i << ": "
          << Show(ed.TheSprite.Image(static_cast<std::int32_t>(i)));
    }
  }
}

TEST_F(SpriteEditorTest, AnimationColoursAndOpacityStepEvenly) {
  // Fade to white by round(i·255/2): 0, 128 (127.5 to even), 255.
  CSprite black;
  black.i_bitmap.push_back(TBitmap32(1, 1, 0xFF000000u));
  Open(black);
  RAnimation fade{TAnimation::Fade, 3};
  fade.color = 0x00FFFFFFu;  // made opaque
  ASSERT_TRUE(ed.CreateSprite(fade));
  EXPECT_EQ(ed.TheSprite.Image(0).GetPixel(0, 0), 0xFF000000u);
  EXPECT_EQ(ed.TheSprite.Image(1).GetPixel(0, 0), 0xFF808080u);
  EXPECT_EQ(ed.TheSprite.Image(2).GetPixel(0, 0), 0xFFFFFFFFu);

  // Disappear: amounts 128, 96, 64, 32 of alpha 254, relative to 127.
  CSprite faint;
  faint.i_bitmap.push_back(TBitmap32(1, 1, 0xFE102030u));
  Open(faint);
  // Four frames with the faint 1 x 1 picture of alpha 254 as their source.
  ASSERT_TRUE(ed.CreateSprite({TAnimation::Disappear, 4}));
  std::vector<std::uint8_t> alphas;
  for (std::int32_t i = 0; i < 4; ++i) {
    alphas.push_back(imaging::Alpha32(ed.TheSprite.Image(i).GetPixel(0, 0)));
  }
  EXPECT_EQ(alphas, (std::vector<std::uint8_t>{255, 192, 128, 64}));

  // Colorize: the first frame is the picture, the last the coloured picture.
  CSprite red;
  red.i_bitmap.push_back(TBitmap32(1, 1, 0xFFFF0000u));
  Open(red);
  RAnimation colorize{TAnimation::Colorize, 3};
  colorize.hue = 85;
  ASSERT_TRUE(ed.CreateSprite(colorize));
  TBitmap32 colored(1, 1, 0xFFFF0000u);
  imaging::SetHue(colored, 85);
  EXPECT_EQ(ed.TheSprite.Image(0).GetPixel(0, 0), 0xFFFF0000u);
  // Only the ends are checked; the frames between depend on how the steps are rounded.
  EXPECT_EQ(ed.TheSprite.Image(2).GetPixel(0, 0), colored.GetPixel(0, 0));
}

TEST_F(SpriteEditorTest, RotationSequencesTurnTheWayTheyAreNamed) {
  const std::vector<std::string> arrow = {"R..", "...", "..."};
  for (const bool clockwise : {true, false}) {
    CSprite sprite;
    sprite.i_bitmap.push_back(Picture(arrow));
    Open(sprite);
    RAnimation a{clockwise ? TAnimation::RotateClockwise : TAnimation::RotateCounterClockwise, 4};
    // 360 degrees over four frames puts a quarter turn between frames, so frame 1 is the first
    // quarter turn.
    a.degrees = 360;
    ASSERT_TRUE(ed.CreateSprite(a));
    // A quarter turn clockwise takes the top-left corner to the top-right.
    const std::vector<std::string> expected = clockwise
                                                  ? std::vector<std::string>{"..R", "...", "..."}
                                                  : std::vector<std::string>{"...", "...", "R.."};
    // A counter-clockwise quarter turn takes the top-left corner to the bottom-left.
    EXPECT_EQ(Rows(ed.TheSprite.Image(1)), expected);
  }
}

TEST_F(SpriteEditorTest, OverlayAndMorphUseTheChosenSpriteStretchedToSize) {
  CSprite sprite;
  sprite.i_bitmap.push_back(Picture({"RR", "RR"}));
  sprite.i_bitmap.push_back(Picture({"GG", "GG"}));
  Open(sprite);
  TEditSprite other;
  other.Add(Picture({".B"}));  // stretched to 2 x 2
  RAnimation overlay{TAnimation::Overlay, 3};
  // The overlay is the other sprite stretched to 2 x 2, drawn over each frame; three frames cycle
  // the two images as red, green, red.
  overlay.other = &other;
  ASSERT_TRUE(ed.CreateSprite(overlay));
  EXPECT_EQ(Rows(ed.TheSprite.Image(0)), (std::vector<std::string>{"RB", "RB"}));
  EXPECT_EQ(Rows(ed.TheSprite.Image(1)), (std::vector<std::string>{"GB", "GB"}));
  EXPECT_EQ(Rows(ed.TheSprite.Image(2)), (std::vector<std::string>{"RB", "RB"}));

  // One frame of Morph is the sprite's own picture, not a division by zero.
  Open(sprite);
  RAnimation morph{TAnimation::Morph, 1};
  morph.other = &other;
  ASSERT_TRUE(ed.CreateSprite(morph));
  EXPECT_EQ(Rows(ed.TheSprite.Image(0)), (std::vector<std::string>{"RR", "RR"}));
  morph.frames = 2;
  // With two frames the last one is the other sprite alone; its transparent left column shows no
  // trace of the red picture.
  ASSERT_TRUE(ed.CreateSprite(morph));
  EXPECT_EQ(Rows(ed.TheSprite.Image(1)), (std::vector<std::string>{".B", ".B"}));

  // A chosen sprite without images adds nothing to mix.
  const TEditSprite none;
  morph.other = &none;
  // An empty chosen sprite makes the command fail.
  EXPECT_FALSE(ed.CreateSprite(morph));
}

TEST_F(SpriteEditorTest, AnimationCommandsAskTheirQuestionsFirst) {
  Open("ABCD");
  // Each ReplyNumbers answers the next number prompt; nullopt cancels it.
  ui.ReplyNumbers(std::vector<int>{6});
  ASSERT_TRUE(ed.Animate(TAnimation::SetLength));
  EXPECT_EQ(Names(ed.TheSprite), "ABCDAB");
  ui.ReplyNumbers(std::nullopt);
  EXPECT_FALSE(ed.Animate(TAnimation::Stretch));
  ui.ReplyNumbers(std::vector<int>{2, 0, 0});
  ASSERT_TRUE(ed.Animate(TAnimation::Translate));
  EXPECT_EQ(ed.TheSprite.Count(), 2);
  effectAnswer = false;
  // Colorize asks the effect dialog and no number prompt; the refused dialog fails the command.
  EXPECT_FALSE(ed.Animate(TAnimation::Colorize));
  EXPECT_EQ(Prompts(ui),
            (QStringList{"Animation Length", "Animation Stretch", "Animation Translate"}));
  ASSERT_EQ(effectAsked.size(), 1u);
  EXPECT_EQ(effectAsked[0].kind, TChangeKind::Colorize);
  EXPECT_FALSE(effectAsked[0].applyToAll) << "the colour of an animation is not per image";
  // Nothing was asked beyond the replies given.
  EXPECT_EQ(ui.Unexpected(), QStringList());
}

TEST_F(SpriteEditorTest, ResizeCanvasKeepsTheOriginWhereThePicturesGo) {
  const struct {
    std::int32_t position;
    std::int32_t x, y;
  } cases[] = {{7, 10, 10}, {8, 20, 10}, {9, 42, 10}, {4, 10, 15}, {5, 20, 15},
               {6, 42, 15}, {1, 10, 26}, {2, 20, 26}, {3, 42, 26}, {0, 20, 15}};
  for (const auto& c : cases) {
    // Resizing the 32 x 32 canvas to 64 x 48 with the origin at 10,10: codes 7, 4 and 1 keep x at
    // 10, codes 9, 6 and 3 add the whole 32 columns, and codes 8, 5 and 2 scale x by 64/32 to 20.
    // y follows the same pattern with 7, 8 and 9, then 1, 2 and 3, then 4, 5 and 6, giving 10, 26
    // and 15 (10·48/32). Code 0 scales both.
    EXPECT_EQ(KeptOrigin(10, 10, 32, 32, 64, 48, c.position), std::make_pair(c.x, c.y))
        << c.position;
  }
  // Scaling -3 by 3/2 gives -4.5, which floors to -5.
  EXPECT_EQ(KeptOrigin(-3, 0, 2, 2, 3, 2, 5), std::make_pair(-5, 0)) << "floor, not truncation";

  CSprite sprite;
  sprite.i_bitmap.assign(2, TBitmap32(32, 32));
  sprite.i_xorig = 10;
  sprite.i_yorig = 10;
  for (const auto& [position, maintain, x] :
       std::vector<std::tuple<std::int32_t, bool, std::int32_t>>{
           {3, true, 42}, {5, true, 20}, {3, false, 10}}) {
    Open(sprite);
    // The fourth field is left as 2 in every case; the fifth says whether the origin follows the
    // pictures. With it, code 3 moves the origin by 32 to 42 and code 5 scales it to 20; without
    // it the origin stays at 10.
    resizeAnswer = RSpriteResize{64, 64, position, 2, maintain};
    ASSERT_TRUE(ed.ResizeCanvas());
    EXPECT_EQ(ed.TheSprite.i_xorigin, x) << position;
    EXPECT_EQ(ed.TheSprite.i_yorigin, x) << position;
    EXPECT_EQ(ed.TheSprite.Image(1).s_w, 64);
  }
  // The first resize dialog is the canvas one and proposes the current 32-pixel width.
  EXPECT_FALSE(resizeAsked.front().stretch);
  EXPECT_EQ(resizeAsked.front().w, 32);
}

TEST_F(SpriteEditorTest, StretchScalesTheOriginWhateverResizeCanvasLastChose) {
  CSprite sprite;
  sprite.i_bitmap.push_back(TBitmap32(32, 32));
  sprite.i_xorig = 10;
  sprite.i_yorig = 6;
  Open(sprite);
  // Position 3 is ignored: stretching always scales the origin, 10·64/32 = 20 and 6·16/32 = 3.
  resizeAnswer = RSpriteResize{64, 16, 3, 1, true};
  ASSERT_TRUE(ed.StretchImages());
  EXPECT_TRUE(resizeAsked.back().stretch);
  EXPECT_EQ(ed.TheSprite.i_xorigin, 20);
  EXPECT_EQ(ed.TheSprite.i_yorigin, 3);
  EXPECT_EQ(ed.TheSprite.Image(0).s_h, 16);
}

TEST_F(SpriteEditorTest, CropMovesTheOriginWithTheBox) {
  CSprite sprite;
  TBitmap32 image(20, 20);
  // A 3 x 2 green block at 5,7 is the only visible content of either image.
  image.FillRect(5, 7, 3, 2, 0xFF00FF00u, imaging::kBlendCopy);
  sprite.i_bitmap.push_back(image);
  sprite.i_bitmap.push_back(TBitmap32(20, 20));
  sprite.i_xorig = 10;
  sprite.i_yorig = 10;
  Open(sprite);
  ui.ReplyNumbers(std::vector<int>{2});
  // The border of 2 comes from the prompt; the box 5,7 to 7,8 moves the origin by its corner minus
  // the border: 10 - (5 - 2) = 7 and 10 - (7 - 2) = 5.
  ASSERT_TRUE(ed.Crop());
  EXPECT_EQ(ed.TheSprite.i_xorigin, 7);
  EXPECT_EQ(ed.TheSprite.i_yorigin, 5);
  EXPECT_EQ(ed.CropRect, (TRect32{5, 7, 7, 8}));
  // The empty second image is cut to the same 3 + 2·2 = 7 columns.
  EXPECT_EQ(ed.TheSprite.Image(1).s_w, 7);
  EXPECT_EQ(Prompts(ui), QStringList{"Cropping the Images"});

  CSprite clear;
  clear.i_bitmap.push_back(TBitmap32(20, 20));
  Open(clear);
  // Nothing visible gives a failed crop with no change and no undo state.
  EXPECT_FALSE(ed.Crop(2));
  EXPECT_FALSE(ed.IsChanged);
  EXPECT_FALSE(ed.CanUndo());
}

TEST(SpriteStripName, TheNumberInTheNameIsTheCount) {
  // The written name carries the frame count after "_strip", before the last extension: a tag is
  // added when missing, an existing or empty number is replaced with the case of "STRIP" kept,
  // folder names are left alone, and with two tags only the first changes.
  const struct {
    const char* chosen;
    const char* written;
  } cases[] = {
      {"/p/ball.png", "/p/ball_strip3.png"},
      {"/p/ball_strip3.png", "/p/ball_strip3.png"},
      {"/p/ball_STRIP7.png", "/p/ball_STRIP3.png"},
      {"/p/ball_strip.png", "/p/ball_strip3.png"},
      {"/p/ball_strip12x_strip1.png", "/p/ball_strip3x_strip1.png"},
      {"/p/run_strip9/ball.png", "/p/run_strip9/ball_strip3.png"},
      {"/p/ball.old.png", "/p/ball.old_strip3.png"},
  };
  for (const auto& c : cases) {
    const QString written = StripFileName(QString::fromUtf8(c.chosen), 3);
    EXPECT_EQ(written, QString::fromUtf8(c.written)) << c.chosen;
    // StripFramesOf reads back the count from every written name, whichever rule produced it.
    EXPECT_EQ(StripFramesOf(written), 3) << c.chosen;
  }
}

TEST_F(SpriteEditorTest, SaveAsPngWritesAStripThatTheImportReadsBack) {
  const QString folder = testing_support::FreshFolder();
  const QString saved = platform::Preferences::Current().SpriteDir;
  // The preferred sprite folder is pointed at a fresh folder and set back at the end.
  platform::Preferences::Current().SpriteDir = folder;
  CSprite sprite;
  for (const TColor32 col : {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu}) {
    sprite.i_bitmap.push_back(TBitmap32(4, 2, col));
  }
  Open(sprite);
  const QString other = testing_support::FreshFolder();
  ui.ReplyText(other + "ball");
  ASSERT_TRUE(ed.SaveAsPng());
  ASSERT_EQ(ui.History().size(), 1u);
  EXPECT_EQ(ui.History()[0].text, "Save Sprite as a PNG file");
  // The proposed file is the sprite's name with the strip tag for its three frames, in the
  // preferred folder.
  EXPECT_EQ(ui.History()[0].initialPath, QDir(folder).filePath("spr_ball_strip3.png"));
  // Saving elsewhere makes the chosen folder the new preferred one.
  EXPECT_EQ(QDir(platform::Preferences::Current().SpriteDir), QDir(other));
  CSprite back;
  // The name chosen without an extension gets "_strip3.png", and loading that file cuts it into
  // three frames again.
  ASSERT_TRUE(back.LoadFromFile(other + "ball_strip3.png"));
  ASSERT_EQ(back.Count(), 3);
  EXPECT_EQ(back.i_bitmap[2].s_data, sprite.i_bitmap[2].s_data);

  ui.ReplyText(other + "missing/ball.png");
  EXPECT_FALSE(ed.SaveAsPng());
  EXPECT_EQ(ui.Messages(), QStringList{"Failed to save the sprite."});
  platform::Preferences::Current().SpriteDir = saved;
}

TEST_F(SpriteEditorTest, AStripPastThePictureCapIsReportedNotWritten) {
  const QString folder = testing_support::FreshFolder();
  Open(CSprite());
  // 17 frames of 2^23 x 1 would make one strip 17·2^23 pixels wide.
  ed.TheSprite = Shared(std::int32_t{1} << 23, 1, 17);
  ui.ReplyText(folder + "wide.png");
  EXPECT_FALSE(ed.SaveAsPng());
  EXPECT_EQ(ui.Messages(), QStringList{"Sprite is too large to save as one PNG file."});
  // The refusal comes before any file is written.
  EXPECT_FALSE(QFileInfo::exists(folder + "wide_strip17.png"));
}

TEST_F(SpriteEditorTest, WhatWouldMakeTooLargeASpriteIsRefusedWithTheWorkingCopyKept) {
  // Each case starts near or at a cap and runs a command that would pass it: 20000 x 20000 for
  // New, 100000 frames of 64 x 64, Add Reverse doubling 17 frames of 2^23 pixels to 34, one more
  // frame on 32 such frames (2^28 pixels already), a 10000-pixel border on 1 x 1 images, and
  // 100000 strip cells of 100 x 100.
  const auto letters = [] { return Letters("ABC"); };
  const struct {
    const char* what;
    std::function<TEditSprite()> sprite;
    std::function<bool(SpriteEditorTest&)> run;
  } cases[] = {
      {"New", letters, [](SpriteEditorTest& t) { return t.ed.NewSprite(20000, 20000); }},
      {"Set Length", [] { return Shared(64, 64, 2); },
       [](SpriteEditorTest& t) {
         return t.ed.CreateSprite({TAnimation::SetLength, 100000});
       }},
      {"Add Reverse", [] { return Shared(1 << 12, 1 << 11, 17); },
       [](SpriteEditorTest& t) { return t.ed.CreateSprite({TAnimation::AddReverse}); }},
      {"Add Empty", [] { return Shared(1 << 12, 1 << 11, 32); },
       [](SpriteEditorTest& t) { return t.ed.AddEmpty(); }},
      {"Resize Canvas", letters,
       [](SpriteEditorTest& t) {
         return t.ed.ResizeCanvas({16384, 8192, 5, 2, false});
       }},
      {"Stretch", letters,
       [](SpriteEditorTest& t) {
         return t.ed.StretchImages({16384, 8192, 5, 2, false});
       }},
      {"Crop with a wide border", letters, [](SpriteEditorTest& t) { return t.ed.Crop(10000); }},
      {"Strip", letters,
       [](SpriteEditorTest& t) {
         t.loadedImage = TBitmap32(4, 4);
         t.stripAnswer = RStripSettings{100000, 1, 100, 100};
         return t.ed.CreateFromStrip();
       }},
      {"Paste into a full sprite", [] { return Shared(1 << 12, 1 << 11, 32); },
       [](SpriteEditorTest& t) { return t.ed.PasteBitmap(TBitmap32(1 << 12, 1 << 11)); }},
  };
  for (const auto& c : cases) {
    Open(CSprite());
    ed.TheSprite = c.sprite();
    ed.Select(0);
    ui.Clear();
    // A copy shares every image with the working sprite, so the later SharesImage checks show that
    // even the pixels were not copied.
    const TEditSprite before = ed.TheSprite;
    EXPECT_FALSE(c.run(*this)) << c.what;
    // Exactly one message, the too-large one.
    EXPECT_EQ(ui.Messages(), QStringList{kTooLarge}) << c.what;
    EXPECT_FALSE(ed.IsChanged) << c.what;
    EXPECT_FALSE(ed.CanUndo()) << c.what;
    ASSERT_EQ(ed.TheSprite.Count(), before.Count()) << c.what;
    for (std::int32_t i = 0; i < before.Count(); ++i) {
      EXPECT_TRUE(ed.TheSprite.SharesImage(i, before, i)) << c.what;
    }
  }
}

TEST_F(SpriteEditorTest, APastedPictureBeyondThePictureCapIsRefused) {
  Open("ABC");
  // The size alone is looked at before anything is made from it.
  TBitmap32 huge;
  // 2^15 x 2^15 is 2^30 pixels, more than the whole sprite budget of the cases in the edit tests.
  huge.s_w = 1 << 15;
  huge.s_h = 1 << 15;
  huge.s_data.assign(1, 0xFF000000u);
  EXPECT_FALSE(ed.PasteBitmap(huge));
  EXPECT_EQ(ui.Messages(), QStringList{kTooLarge});
  EXPECT_EQ(Names(ed.TheSprite), "ABC");
}

TEST_F(SpriteEditorTest, AOneFrameChangeCostsTheUndoRingOneFrame) {
  CSprite sprite;
  // Eight 16 x 16 frames of 1024 bytes each.
  sprite.i_bitmap.assign(8, TBitmap32(16, 16, 0xFF336699u));
  Open(sprite);
  ed.Select(3);
  ASSERT_TRUE(ed.ApplyEffect(TChangeKind::Invert, false));
  const std::int64_t frame = 16 * 16 * 4;
  // The first change saves the whole sprite, 8 frames.
  EXPECT_EQ(ed.UndoRing().Bytes(), 8 * frame);
  ASSERT_TRUE(ed.ApplyEffect(TChangeKind::Invert, false));
  // The second change adds only frame 3, since the other seven frames are shared with the newest
  // saved state.
  EXPECT_EQ(ed.UndoRing().Bytes(), 9 * frame) << "only the changed frame is new";
  for (const std::int32_t i : {0, 1, 2, 4, 5, 6, 7}) {
    EXPECT_TRUE(ed.TheSprite.SharesImage(i, ed.UndoRing().Newest(), i)) << i;
  }
  ASSERT_TRUE(ed.Undo());
  // Inverting 0xFF336699 gives 0xFFCC9966, each colour channel becoming 255 minus itself.
  EXPECT_EQ(ed.TheSprite.Image(3).GetPixel(0, 0), 0xFFCC9966u);
  ASSERT_TRUE(ed.Undo());
  EXPECT_EQ(ed.TheSprite.Image(3).GetPixel(0, 0), 0xFF336699u);
  EXPECT_FALSE(ed.CanUndo());
  ASSERT_TRUE(ed.Redo());
  EXPECT_EQ(ed.TheSprite.Image(3).GetPixel(0, 0), 0xFFCC9966u);
}

// A sprite near the budget has states that each take most of it; the state an undo goes back to
// must not be dropped to make room for the one it leaves.
TEST(SpriteUndoRing, UndoGoesBackEvenWhenTwoStatesPassTheBudget) {
  // The budget is 4·4·4 bytes, one 4 x 4 image, so the saved state and the changed one together
  // pass it.
  imaging::TUndoRing<TEditSprite> ring(4 * 4 * 4);
  TEditSprite sprite(4, 4);
  ASSERT_TRUE(ring.Save(sprite));
  sprite.Erase(0xFF0000FFu, -1);
  ASSERT_TRUE(ring.Undo(sprite));
  EXPECT_EQ(sprite.Image(0).GetPixel(0, 0), imaging::kTransparent32);
  ASSERT_TRUE(ring.Redo(sprite));
  EXPECT_EQ(sprite.Image(0).GetPixel(0, 0), 0xFF0000FFu);
}

TEST_F(SpriteEditorTest, UndoBringsBackDeletedImagesAndFixesTheCurrentOne) {
  Open("AB");
  ed.Select(1);
  // The first Delete removes 'B', the second 'A', leaving no image and no current one.
  ASSERT_TRUE(ed.Delete());
  ASSERT_TRUE(ed.Delete());
  EXPECT_EQ(ed.ImageIndex, -1);
  ASSERT_TRUE(ed.Undo());
  EXPECT_EQ(Names(ed.TheSprite), "A");
  // After the undo the current index is moved to the one image back in the sprite.
  EXPECT_EQ(ed.ImageIndex, 0);
  ASSERT_TRUE(ed.Undo());
  EXPECT_EQ(Names(ed.TheSprite), "AB");
}

TEST_F(SpriteEditorTest, EffectsWorkOnTheCurrentImageOrOnAllWithProgressPerFrame) {
  const auto inverted = [](char c) {
    return static_cast<char>(255 - static_cast<unsigned char>(c));
  };
  Open("ABCD");
  ed.Select(2);
  imaging::ChangeSettings().applyToAll = false;
  ASSERT_TRUE(ed.Effect(TChangeKind::Invert));
  ASSERT_EQ(effectAsked.size(), 1u);
  // The dialog is asked to offer all images even while only the current one will change.
  EXPECT_TRUE(effectAsked[0].applyToAll) << "the dialog offers all images";
  EXPECT_EQ(effectAsked[0].picture, 'C') << "the dialog shows the current image";
  EXPECT_EQ(Names(ed.TheSprite), std::string({'A', 'B', inverted('C'), 'D'}));
  // No progress is shown for a single image.
  EXPECT_TRUE(ui.ProgressSteps().empty());

  ed.ProgressPixels = 0;
  imaging::ChangeSettings().applyToAll = true;
  ASSERT_TRUE(ed.Effect(TChangeKind::Invert));
  // 'C' was inverted in the first run and is inverted back here, since all four images change.
  EXPECT_EQ(Names(ed.TheSprite), std::string({inverted('A'), inverted('B'), 'C', inverted('D')}));
  // Four frames give progress steps of 25, 50, 75 and 100, and the progress is hidden afterwards.
  EXPECT_EQ(ui.ProgressSteps(), (std::vector<int>{25, 50, 75, 100}));
  EXPECT_FALSE(ui.ProgressShowing());

  effectAnswer = false;
  EXPECT_FALSE(ed.Effect(TChangeKind::Invert));
  // A refused dialog changes nothing; the first letter is still the inverted 'A'.
  EXPECT_EQ(Names(ed.TheSprite)[0], inverted('A'));

  // Without a current image the dialog shows the first, and the first is changed.
  effectAnswer = true;
  imaging::ChangeSettings().applyToAll = false;
  ed.Select(-1);
  ASSERT_TRUE(ed.Effect(TChangeKind::Invert));
  // The dialog shows the first image, at this point the inverted 'A', which now turns back into
  // 'A'.
  EXPECT_EQ(effectAsked.back().picture, inverted('A'));
  EXPECT_EQ(Names(ed.TheSprite), std::string({'A', inverted('B'), 'C', inverted('D')}));
}

TEST_F(SpriteEditorTest, TheEditLoopWalksThroughTheImagesAndKeepsWhatChanged) {
  CSprite sprite;
  for (const TColor32 col : {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu}) {
    sprite.i_bitmap.push_back(TBitmap32(2, 2, col));
  }
  Open(sprite);
  ed.Select(1);
  struct Call {
    TColor32 first;
    bool canresize, hasnext, hasprevious, resetzoom;
  };
  std::vector<Call> calls;
  std::vector<bool> shown;
  ed.ShowEditor = [&](bool visible) { shown.push_back(visible); };
  // Round 1 edits image 1 (into a larger picture) and asks for the next; round 2 leaves image
  // 2 unchanged and asks for the previous; round 3 ends.
  const std::vector<std::pair<bool, std::int32_t>> answers = {{true, 1}, {false, -1}, {false, 0}};
  ed.EditImage = [&](TBitmap32& bm, const QString& name, bool canresize, std::int32_t& next,
                     bool hasnext, bool hasprevious, bool resetzoom, const TBitmap32* ghosts) {
    EXPECT_EQ(ghosts, nullptr) << "no onion skin unless asked";
    EXPECT_EQ(name, "spr_ball");
    calls.push_back({bm.GetPixel(0, 0), canresize, hasnext, hasprevious, resetzoom});
    const auto [changed, action] = answers[calls.size() - 1];
    next = action;
    if (changed) {
      bm = TBitmap32(3, 3, 0xFFFFFFFFu);
    }
    return changed;
  };
  ASSERT_TRUE(ed.EditCurrent());
  ASSERT_EQ(calls.size(), 3u);
  // The loop starts on the current image 1 (green); with three images the size may not change.
  EXPECT_EQ(calls[0].first, 0xFF00FF00u);
  EXPECT_TRUE(calls[0].resetzoom);
  EXPECT_FALSE(calls[0].canresize);
  EXPECT_TRUE(calls[0].hasnext && calls[0].hasprevious);
  EXPECT_EQ(calls[1].first, 0xFF0000FFu);
  // Image 2 is the last, so there is no next one; the zoom is reset only in the first round.
  EXPECT_FALSE(calls[1].hasnext);
  EXPECT_FALSE(calls[1].resetzoom);
  // Going back to image 1 shows the picture the first round wrote, so each change is kept as the
  // loop moves on.
  EXPECT_EQ(calls[2].first, 0xFFFFFFFFu);
  EXPECT_EQ(ed.ImageIndex, 1);
  // The 3 x 3 picture of the first round was brought back to the sprite's 2 x 2.
  EXPECT_EQ(ed.TheSprite.Image(1).s_w, 2) << "one of several images keeps the sprite's size";
  EXPECT_TRUE(ed.IsChanged);
  // The editor is hidden while the image editor runs and shown again after it.
  EXPECT_EQ(shown, (std::vector<bool>{false, true}));
  ASSERT_TRUE(ed.Undo());
  EXPECT_EQ(ed.TheSprite.Image(1).GetPixel(0, 0), 0xFF00FF00u);
  // All rounds of one loop together make a single undo state.
  EXPECT_FALSE(ed.CanUndo()) << "one change, one undo state";
}

TEST_F(SpriteEditorTest, ALoneImageMayChangeItsSizeInTheImageEditor) {
  CSprite sprite;
  sprite.i_bitmap.push_back(TBitmap32(2, 2));
  Open(sprite);
  ed.EditImage = [](TBitmap32& bm, const QString&, bool canresize, std::int32_t& next, bool, bool,
                    bool, const TBitmap32*) {
    // With a single image the image editor may change its size, and the sprite takes the new size.
    EXPECT_TRUE(canresize);
    next = 0;
    bm = TBitmap32(5, 4, 0xFF000000u);
    return true;
  };
  ASSERT_TRUE(ed.EditCurrent());
  EXPECT_EQ(ed.TheSprite.Width(), 5);
  // 5 x 4 pixels of 4 bytes are 80 bytes, shown as 0 KB.
  EXPECT_EQ(ed.StatusTexts(), (QStringList{" Frames: 1", " Size: 5 x 4", " Memory: 0 KB"}));
}

TEST_F(SpriteEditorTest, ClosingAsksOnlyAboutUnsavedChanges) {
  // Unchanged sprites close without a question and write nothing; CloseSaving closes and writes
  // without asking; otherwise Yes writes, No closes without writing and Cancel keeps the editor
  // open.
  const struct {
    bool changed;
    bool saving;
    std::optional<platform::Ui::Answer> answer;
    bool mayClose;
    bool written;
  } cases[] = {
      {false, false, std::nullopt, true, false},
      {true, true, std::nullopt, true, true},
      {true, false, platform::Ui::Answer::Yes, true, true},
      {true, false, platform::Ui::Answer::No, true, false},
      {true, false, platform::Ui::Answer::Cancel, false, false},
  };
  for (const auto& c : cases) {
    ui.Clear();
    CSprite sprite = LetterSprite("AB");
    sprite.i_colkind = kMaskDisk;
    Open(sprite);
    if (c.changed) {
      ed.Select(0);
      // Deleting image 0 is the change, so a write leaves one image in the sprite.
      ed.Delete();
    }
    if (c.saving) {
      ed.Run("CloseSaving");
    }
    if (c.answer) {
      ui.ReplyAnswer(*c.answer);
    }
    EXPECT_EQ(ed.MayClose(), c.mayClose);
    EXPECT_EQ(ui.Questions(),
              c.answer ? QStringList{"Save the changes to the sprite?"} : QStringList());
    if (c.mayClose) {
      EXPECT_EQ(ed.Finish(sprite), c.written);
      EXPECT_EQ(sprite.Count(), c.written ? 1 : 2);
      // Finish writes the images but keeps the sprite's mask kind.
      EXPECT_EQ(sprite.i_colkind, kMaskDisk);
      EXPECT_FALSE(ed.CanUndo());
    }
  }
}

TEST_F(SpriteEditorTest, NewAsksForTheSizeAndStartsOver) {
  CSprite sprite;
  sprite.i_bitmap.assign(3, TBitmap32(12, 7));
  sprite.i_xorig = 4;
  Open(sprite);
  // The prompt answers are width and height; a new sprite has one empty image, origin 0,0 and that
  // image current.
  ui.ReplyNumbers(std::vector<int>{20, 10});
  ASSERT_TRUE(ed.Run("New"));
  EXPECT_EQ(Prompts(ui), QStringList{"Create a new sprite"});
  EXPECT_EQ(ed.TheSprite.Count(), 1);
  EXPECT_EQ(ed.TheSprite.Width(), 20);
  EXPECT_EQ(ed.TheSprite.i_xorigin, 0);
  EXPECT_EQ(ed.ImageIndex, 0);
  ui.ReplyNumbers(std::vector<int>{0, 10});
  // A width of 0 refuses the new sprite.
  EXPECT_FALSE(ed.Run("New"));
}

TEST_F(SpriteEditorTest, StripsAreCutWithTheSettingsOfTheRun) {
  RStripSettings s;
  s.number = 5;
  s.perRow = 2;
  s.width = 3;
  s.height = 2;
  s.xOffset = 1;
  s.yOffset = 4;
  s.xCell = 1;
  s.xSeparation = 2;
  s.ySeparation = 1;
  // Columns are 3 + 2 = 5 apart and rows 2 + 1 = 3 apart. With xCell 1 the first cell starts one
  // column step in, 1 + 5 = 6, and two cells later the row wraps back to 6; rows begin at yOffset
  // 4.
  const std::vector<RStripCell> expected = {
      {6, 4, 3, 2}, {11, 4, 3, 2}, {6, 7, 3, 2}, {11, 7, 3, 2}, {6, 10, 3, 2}};
  for (std::int32_t k = 0; k < 5; ++k) {
    EXPECT_EQ(StripCell(s, k), expected[static_cast<std::size_t>(k)]) << k;
  }
  // Far-away cells stay in range and come out transparent.
  RStripSettings far = s;
  far.xOffset = 2000000000;
  far.xCell = 2000000000;
  far.number = 2;
  // Cell 1 lies (xCell + 1) column steps past xOffset; with a step of 2000000001 that is far
  // beyond 32 bits, so the position is computed in 64 bits.
  EXPECT_EQ(StripCell(far, 1).x, 2000000000 + std::int64_t{5} * 2000000001);
  // A cell wholly outside the 8 x 8 picture gives a transparent image rather than failing.
  const TEditSprite cut = CutStrip(TBitmap32(8, 8, 0xFF000000u), far);
  EXPECT_EQ(cut.Image(1).GetPixel(0, 0), imaging::kTransparent32);

  Open("AB");
  loadedImage = TBitmap32(8, 8, 0xFF00FF00u);
  stripAnswer = s;
  // The 3 x 2 cells differ from the 1 x 1 letters, so placement is needed; code 0 answers it.
  placement = 0;
  ASSERT_TRUE(ed.AddFromStrip());
  ASSERT_EQ(stripAsked.size(), 1u);
  EXPECT_EQ(stripAsked[0].width, 1) << "the sprite's size is proposed";
  // Confirmed settings become the global strip settings, and 2 letters plus 5 cells make 7 images.
  EXPECT_EQ(StripSettings(), s);
  EXPECT_EQ(ed.TheSprite.Count(), 7);
  // Strip pictures are opened from the preferred strip folder.
  EXPECT_EQ(loadFolders, std::vector<QString>{platform::Preferences::Current().StripDir});

  stripAnswer.reset();
  Open("AB");
  EXPECT_FALSE(ed.CreateFromStrip());
  EXPECT_EQ(stripAsked.back().width, 32) << "a new sprite is proposed at 32 x 32";
  EXPECT_EQ(StripSettings(), s) << "Cancel keeps the settings";

  stripAnswer = s;
  ASSERT_TRUE(ed.CreateFromStrip());
  // Creating from a strip replaces the sprite with the 5 cells.
  EXPECT_EQ(ed.TheSprite.Count(), 5);
  EXPECT_EQ(ed.TheSprite.Image(4).s_h, 2);
  // Cell 4 reaches from row 10 past the 8 rows of the picture.
  EXPECT_EQ(ed.TheSprite.Image(4).GetPixel(0, 0), imaging::kTransparent32);
  EXPECT_EQ(ed.TheSprite.Image(0).GetPixel(0, 0), 0xFF00FF00u);
}

TEST_F(SpriteEditorTest, CommandsHaveOneShortcutEachAndNeedWhatTheyWorkOn) {
  std::map<QString, std::string> shortcuts;
  std::set<std::string> names;
  for (const RSpriteCommand& command : CSpriteEditor::Commands()) {
    // Names must be unique, and so must every shortcut that is set; an empty shortcut is allowed
    // on any number of commands.
    EXPECT_TRUE(names.insert(command.name).second) << command.name;
    if (!command.shortcut.isEmpty()) {
      const auto [at, fresh] = shortcuts.emplace(command.shortcut, command.name);
      EXPECT_TRUE(fresh) << command.name << " and " << at->second << " share "
                         << command.shortcut.toStdString();
    }
  }
  EXPECT_EQ(shortcuts["Ctrl+Shift+N"], "Buttonize");
  EXPECT_EQ(shortcuts["Ctrl+Shift+J"], "Gradient");
  EXPECT_EQ(shortcuts["Ctrl+Shift+R"], "CycleRight");
  EXPECT_EQ(shortcuts["Ctrl+Shift+U"], "Outline");
  EXPECT_EQ(names.count("ShrinkCenter") + names.count("FlattenTop") + names.count("RaiseBottom"),
            3u);
  EXPECT_EQ(names.count("FlattenCenter"), 0u);

  // On an empty sprite commands that need images are disabled and Run refuses them without opening
  // any dialog.
  Open(CSprite());
  for (const char* name : {"Blur", "SaveAsPng", "SetLength", "Crop", "Copy", "Edit", "Undo"}) {
    EXPECT_FALSE(ed.Enabled(name)) << name;
    EXPECT_FALSE(ed.Run(name)) << name;
  }
  EXPECT_TRUE(effectAsked.empty());
  EXPECT_TRUE(ed.Enabled("New"));
  EXPECT_FALSE(ed.Enabled("Paste"));
  clipboard = Letter('X');
  // Paste is enabled only while the clipboard holds a bitmap.
  EXPECT_TRUE(ed.Enabled("Paste"));
  EXPECT_FALSE(ed.Enabled("NoSuchCommand"));
}

TEST_F(SpriteEditorTest, ThePreviewCyclesOverColourAndBackground) {
  CSprite sprite;
  sprite.i_bitmap.push_back(Picture({"R.", ".."}));
  sprite.i_bitmap.push_back(Picture({"..", ".G"}));
  Open(sprite);
  ed.PreviewSpeed = 30;
  // 30 frames a second gives 1000 / 30, 33 milliseconds per frame.
  EXPECT_EQ(ed.PreviewInterval(), 33);
  // Each PreviewFrame call shows the next image: pixel 1,1 of the first is transparent and shows
  // the grey the preview starts with as background, that of the second is green.
  EXPECT_EQ(ed.PreviewFrame(nullptr).GetPixel(1, 1), 0xFF808080u);
  EXPECT_EQ(ed.PreviewFrame(nullptr).GetPixel(1, 1), 0xFF00FF00u);
  const TBitmap32 tile(1, 1, 0xFF0000FFu);
  const TBitmap32 third = ed.PreviewFrame(&tile);
  EXPECT_EQ(third.GetPixel(0, 0), 0xFFFF0000u) << "back to the first image";
  // The third call wraps to the first image, and the given tile replaces the plain colour behind
  // it.
  EXPECT_EQ(third.GetPixel(1, 1), 0xFF0000FFu) << "the background tiles the whole frame";
}

// The onion skin is display only: the preview and the image editor show the neighbours tinted,
// the frames stay as they were.
TEST(SpriteOnionSkin, NeighboursShowTintedAndNeverEnterTheFrames) {
  platform::RecordingUi ui;
  platform::ScopedUi installed(ui);
  CSprite sprite;
  sprite.AddBitmap(TBitmap32(4, 4, 0xFF00FF00u));
  sprite.AddBitmap(TBitmap32(4, 4));
  sprite.AddBitmap(TBitmap32(4, 4, 0x80FFFFFFu));
  CSpriteEditor ed;
  ed.Begin(sprite, QStringLiteral("spr_walk"));
  ed.Select(1);
  ed.OnionSkin = true;
  ed.OnionPercent = 50;
  const TBitmap32 ghosts = ed.OnionGhostsOf(1);
  // Red at half the previous frame's opacity, then blue at half the next one's over it.
  const TColor32 red = 0x7FFF0000u;
  const TColor32 expected = imaging::BlendPixel(red, 0x400000FFu, imaging::kBlendNormal);
  EXPECT_EQ(ghosts.GetPixel(0, 0), expected);
  // Frame 0 has no previous frame and its next frame is transparent, so nothing shows.
  EXPECT_EQ(ed.OnionGhostsOf(0).GetPixel(0, 0), 0u) << "the first frame has no previous one";
  ed.PreviewColor = platform::TColor(0, 0, 0);
  const TBitmap32 first = ed.PreviewFrame(nullptr);
  EXPECT_EQ(ed.PreviewFrame(nullptr).s_data, first.s_data) << "the preview holds still";
  // Frame 1 is transparent, so any colour on the black background here comes from the ghosts.
  EXPECT_NE(first.GetPixel(0, 0), 0xFF000000u);
  const TBitmap32* seen = nullptr;
  TBitmap32 seenGhosts;
  ed.EditImage = [&](TBitmap32&, const QString&, bool, std::int32_t& next, bool, bool, bool,
                     const TBitmap32* g) {
    seen = g;
    if (g != nullptr) {
      seenGhosts = *g;
    }
    next = 0;
    return false;
  };
  EXPECT_FALSE(ed.EditCurrent());
  ASSERT_NE(seen, nullptr);
  // The image editor gets the same ghost picture as OnionGhostsOf.
  EXPECT_EQ(seenGhosts.s_data, ghosts.s_data);
  // Neither the preview nor the image editor wrote the ghosts into frame 1, which stays
  // transparent and unchanged.
  EXPECT_EQ(ed.TheSprite.Image(1).GetPixel(0, 0), 0u);
  EXPECT_FALSE(ed.IsChanged);
}

}  // namespace
}  // namespace model
