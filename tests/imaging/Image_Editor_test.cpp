/*
 * Exercises the picture editor and its undo ring by driving mouse, wheel and key calls and then
 * checking pixels, repaint boxes, the active tool object and what the recording UI captured. The
 * fixture installs a RecordingUi before the editor is built, so questions, messages and progress
 * go to it, and scripted replies answer prompts in order. Each test reopens a transparent picture
 * through Open, so leftover repaint state from setup never leaks into an assertion. The last test
 * runs the outside-editor round trip against a copied recording helper steered by environment
 * variables inside a fresh temporary folder.
 */
#include "imaging/Image_Editor.h"

#include "imaging/Bitmap32_Files.h"
#include "imaging/Image_Tools.h"
#include "platform/Platform_RecordingUi.h"
#include "platform/Platform_TempFolder.h"
#include "support/ScopedVariable.h"
#include "support/TestFiles.h"

#include <QFile>

#include <gtest/gtest.h>

#include <optional>

namespace imaging {
namespace {

using platform::RecordingUi;
using platform::ScopedUi;

// Colours are AARRGGBB, as the palette test shows with 0x80010203 built from opacity 0x80 and RGB
// 1, 2, 3; both constants are fully opaque.
constexpr TColor32 kRed = 0xFFFF0000u;
constexpr TColor32 kBlue = 0xFF0000FFu;

// An editor on a w x h transparent picture at 100 %, the view as large as the picture.
class ImageEditorTest : public testing::Test {
 protected:
  // The view is sized to the picture so screen and picture pixels coincide at 100 %, and
  // TakeChanges discards the repaint caused by opening so later checks see only their own changes.
  void Open(std::int32_t w, std::int32_t h, bool canresize = true) {
    ed.Begin(TBitmap32(w, h), QStringLiteral("spr_test"), canresize, false, false, true);
    ed.SetViewSize(w, h);
    ed.TakeChanges();
  }
  // A press and release at one point with no move in between.
  void Click(std::int32_t x, std::int32_t y, std::uint32_t shift = 0, std::int32_t button = 0) {
    ed.MouseDown(button, shift, x, y);
    ed.MouseUp(button, shift, x, y);
  }
  // The first point is the press and the last the release, so points must not be empty; moves
  // report button state 2 for the right button (button 1) and 1 otherwise.
  void Drag(std::vector<QPoint> points, std::uint32_t shift = 0, std::int32_t button = 0) {
    ed.MouseDown(button, shift, points[0].x(), points[0].y());
    for (std::size_t i = 1; i < points.size(); ++i) {
      ed.MouseMove(button == 1 ? 2u : 1u, shift, points[i].x(), points[i].y());
    }
    ed.MouseUp(button, shift, points.back().x(), points.back().y());
  }

  // Declared before installed and ed, so the recorder outlives the editor and the installation is
  // undone only after the editor is destroyed.
  RecordingUi ui;
  ScopedUi installed{ui};
  CImageEditor ed;
};

TEST_F(ImageEditorTest, UndoKeepsFifteenChangesAndARedoEndsWithTheNextChange) {
  Open(4, 4);
  for (std::uint8_t i = 1; i <= 20; ++i) {
    // Each change puts a distinct red value into pixel (0,0), so the red channel names the state
    // reached after that change.
    ed.ChangeImage(10, 0, 0, 0, 0, MakeColor32(i, 0, 0, 255));
  }
  int undone = 0;
  while (ed.CanUndo()) {
    ed.Undo();
    ++undone;
  }
  // Of twenty changes only fifteen are undoable, so undoing everything stops at the state after
  // change 5.
  EXPECT_EQ(undone, 15);
  EXPECT_EQ(ed.TheBitmap.GetPixel(0, 0), MakeColor32(5, 0, 0, 255));
  // Undo right after a change makes that change redoable.
  ed.Redo();
  // Two redos from state 5 reach state 7.
  ed.Redo();
  EXPECT_EQ(ed.TheBitmap.GetPixel(0, 0), MakeColor32(7, 0, 0, 255));
  while (ed.CanRedo()) {
    ed.Redo();
  }
  EXPECT_EQ(ed.TheBitmap.GetPixel(0, 0), MakeColor32(20, 0, 0, 255));

  ed.Undo();
  ed.Undo();
  ed.Undo();
  EXPECT_TRUE(ed.CanRedo());
  // A new change after undoing discards the three pending redos.
  ed.ChangeImage(10, 0, 0, 0, 0, kBlue);
  EXPECT_FALSE(ed.CanRedo());
  ed.Undo();
  // Undoing the blue change returns to state 17, the point the three undos had reached.
  EXPECT_EQ(ed.TheBitmap.GetPixel(0, 0), MakeColor32(17, 0, 0, 255));
}

TEST(UndoRing, StaysUnderItsByteBudgetDroppingTheOldest) {
  // The budget holds four 64 x 64 pictures at 4 bytes a pixel, 65536 bytes.
  CUndoRing ring(4 * 64 * 64 * 4);
  TBitmap32 picture(64, 64);
  for (std::uint8_t i = 1; i <= 10; ++i) {
    picture.Fill(MakeColor32(i, 0, 0, 255), kBlendCopy);
    ASSERT_TRUE(ring.Save(picture));
  }
  EXPECT_LE(ring.Bytes(), 4 * 64 * 64 * 4);
  int undone = 0;
  while (ring.Undo(picture)) {
    ++undone;
  }
  // After ten saves of 16384 bytes each, only three undos remain, ending at fill 8; the older
  // saves were dropped to keep under the budget.
  EXPECT_EQ(undone, 3);
  EXPECT_EQ(picture.GetPixel(0, 0), MakeColor32(8, 0, 0, 255));
}

TEST_F(ImageEditorTest, ZoomKeepsThePointUnderThePointerWithinItsLevels) {
  Open(200, 200);
  ed.SetViewSize(100, 100);
  ed.ZoomIn(10, 10);
  EXPECT_EQ(ed.ScaleFactor, 200);
  // Zooming at (10,10) keeps picture pixel 10 under the pointer, even though 200 % would otherwise
  // map screen 10 to picture 5.
  EXPECT_EQ(ed.PictureX(10), 10);
  const std::int32_t px = ed.PictureX(60);
  const std::int32_t py = ed.PictureY(40);
  ed.ZoomIn(60, 40);
  EXPECT_EQ(ed.ScaleFactor, 300);
  EXPECT_EQ(ed.PictureX(60), px);
  EXPECT_EQ(ed.PictureY(40), py);
  // Past the top level no zoom in is offered, and at 1 % no zoom out.
  ed.ScaleFactor = 10000;
  EXPECT_FALSE(ed.CanZoomIn());
  ed.ScaleFactor = 1;
  EXPECT_FALSE(ed.CanZoomOut());
  EXPECT_TRUE(ed.CanZoomIn());
  ed.ScaleFactor = 100;
  // Wheel deltas accumulate: two 60s make one 120 step and zoom in once, while -240 is two steps
  // out, 200 to 100 to 80.
  ed.Wheel(60, 0, 0);
  EXPECT_EQ(ed.ScaleFactor, 100) << "half a wheel step waits for the other half";
  ed.Wheel(60, 0, 0);
  EXPECT_EQ(ed.ScaleFactor, 200);
  ed.Wheel(-240, 0, 0);
  EXPECT_EQ(ed.ScaleFactor, 80);
  // Left of and above the picture are negative pixels, not pixel 0.
  ed.ScaleFactor = 400;
  // With no scroll at 400 %, screen -1 lies left of the picture and must map to -1 rather than be
  // clamped to 0.
  ed.SetScroll(0, 0);
  EXPECT_EQ(ed.PictureX(-1), -1);
  // A huge picture cannot be zoomed past what a scroll bar holds.
  ed.TheBitmap = TBitmap32(11000000, 1);
  ed.ScaleFactor = 6000;
  EXPECT_TRUE(ed.CanZoomIn());
  ed.ScaleFactor = 8000;
  EXPECT_FALSE(ed.CanZoomIn());
}

TEST_F(ImageEditorTest, SnappingRoundsPressesAndFloorsMoves) {
  Open(64, 64);
  ed.Grid.hsize = 8;
  ed.Grid.snap = true;
  const struct {
    std::int32_t c;
    bool press;
    std::int32_t snapped;
  } cases[] = {{12, true, 16}, {20, true, 16}, {15, false, 8}, {-3, false, -8}, {4, true, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(ed.Snap(c.c, 8, c.press), c.snapped) << c.c;
  }
  ed.Grid.snap = false;
  // With snapping off the coordinate comes back unchanged.
  EXPECT_EQ(ed.Snap(12, 8, true), 12);
}

TEST_F(ImageEditorTest, TheGridShowsOnceItsCellsAreFourScreenPixels) {
  Open(8, 8);
  ed.ShowGrid = true;
  const struct {
    std::int32_t size, zoom;
    bool shown;
  } cases[] = {{1, 300, false}, {1, 400, true}, {2, 200, true}, {2, 150, false}};
  for (const auto& c : cases) {
    ed.Grid.hsize = ed.Grid.vsize = c.size;
    ed.ScaleFactor = c.zoom;
    EXPECT_EQ(ed.GridVisible(), c.shown) << c.size << " at " << c.zoom;
  }
}

TEST_F(ImageEditorTest, CtrlTurnsDrawingToolsIntoThePickerUntilReleased) {
  Open(8, 8);
  ed.TheBitmap.SetPixel(2, 2, 0x80102030u);
  ed.SelectTool(kToolPaint);
  // Merely moving with Ctrl held swaps the paint tool for the colour picker.
  ed.MouseMove(0, kCtrl, 2, 2);
  EXPECT_NE(dynamic_cast<DM_GetColor*>(ed.Tool()), nullptr);
  Click(2, 2, kCtrl);
  EXPECT_EQ(ed.LeftColor, 0x80102030u);
  EXPECT_EQ(ed.ColorAlpha, 0x80);
  EXPECT_EQ(Alpha32(ed.RightColor), 0x80) << "the picked alpha is the opacity of both";
  // A move without Ctrl brings the paint tool back.
  ed.MouseMove(0, 0, 3, 3);
  EXPECT_NE(dynamic_cast<DM_Paint*>(ed.Tool()), nullptr);
  ed.SelectTool(kToolErase);
  ed.MouseMove(0, kCtrl, 2, 2);
  // The eraser is not turned into the picker by Ctrl.
  EXPECT_NE(dynamic_cast<DM_Erase*>(ed.Tool()), nullptr);
  // A palette colour keeps the opacity.
  ed.SetColor(false, platform::TColor(1, 2, 3));
  EXPECT_EQ(ed.LeftColor, 0x80010203u);
}

TEST_F(ImageEditorTest, PaintStrokesStayWithinTheBrushOpacityAndRepaintOnlyTheirBox) {
  Open(64, 64);
  ed.SelectTool(kToolPaint);
  ed.LeftColor = kRed;
  ed.DrawSize = 2;
  // Going out and back over the same row still leaves (15,10) fully red.
  Drag({{10, 10}, {20, 10}, {10, 10}});
  EXPECT_EQ(ed.TheBitmap.GetPixel(15, 10), kRed);
  ed.SetAlpha(128);
  ed.LeftColor = 0x800000FFu;
  ed.TakeChanges();
  ed.MouseDown(0, 0, 40, 40);
  const RViewChanges press = ed.TakeChanges();
  // The press repaints only a 16-pixel box around (40,40), not the picture.
  EXPECT_EQ(press.picture, (TRect32{32, 32, 48, 48}));
  ed.MouseMove(1, 0, 44, 40);
  // The move to (44,40) widens that box to the right edge of the new brush position, 52.
  EXPECT_EQ(ed.TakeChanges().picture, (TRect32{32, 32, 52, 48}));
  ed.MouseMove(1, 0, 40, 40);  // back over the same place
  ed.MouseUp(0, 0, 40, 40);
  EXPECT_EQ(ed.TheBitmap.GetPixel(40, 40), 0x800000FFu) << "255·64 div 127 = 128, not darker";
  Drag({{40, 40}, {41, 40}});
  EXPECT_GT(Alpha32(ed.TheBitmap.GetPixel(40, 40)), 0x80) << "a second stroke adds up";
}

// Each step of a figure repaints only what it drew before and draws now, never the picture.
TEST_F(ImageEditorTest, EveryStepRepaintsOnlyItsBox) {
  const struct {
    std::int32_t tool;
    std::vector<QPoint> points;
    TRect32 lastStep;
  } cases[] = {
      {kToolLine, {{100, 100}, {110, 104}, {120, 100}}, {97, 97, 123, 107}},
      {kToolRectangle, {{100, 100}, {104, 104}, {108, 103}}, {98, 98, 110, 106}},
      {kToolPolygon, {{100, 100}, {110, 110}, {120, 100}}, {97, 97, 123, 113}},
      {kToolSelectRect, {{100, 100}, {110, 110}, {120, 104}}, {100, 100, 120, 110}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tool);
    Open(400, 300);
    ed.SelectTool(c.tool);
    ed.MouseDown(0, 0, c.points[0].x(), c.points[0].y());
    for (std::size_t i = 1; i < c.points.size(); ++i) {
      ed.TakeChanges();
      ed.MouseMove(1, 0, c.points[i].x(), c.points[i].y());
    }
    // Changes are taken before every move, so only the final step's box remains: for the line it
    // spans the previous end (110,104) and the new end (120,100) with three pixels to spare, for
    // the rectangle two, and for the selection rectangle none.
    EXPECT_EQ(ed.TakeChanges().picture, c.lastStep);
    ed.MouseUp(0, 0, c.points.back().x(), c.points.back().y());
  }
}

TEST_F(ImageEditorTest, ReplaceModePaintsTheSolidColourAndTheEraserErases) {
  Open(32, 32);
  ed.TheBitmap.Fill(kRed, kBlendCopy);
  ed.DrawMode = kBlendCopy;
  ed.SetAlpha(64);
  ed.SelectTool(kToolPaint);
  Click(8, 8);
  // In copy mode the painted pixel is replaced by the colour at opacity 64 rather than blended
  // onto the red beneath.
  EXPECT_EQ(ed.TheBitmap.GetPixel(8, 8), 0x40000000u);
  ed.SelectTool(kToolErase);
  ed.DrawSize = 0;
  ed.SetAlpha(255);
  // An eraser of size 0 at full opacity clears exactly one pixel and leaves its neighbour red.
  Click(20, 20);
  EXPECT_EQ(Alpha32(ed.TheBitmap.GetPixel(20, 20)), 0);
  EXPECT_EQ(ed.TheBitmap.GetPixel(21, 20), kRed);
}

TEST_F(ImageEditorTest, FigureToolsFollowTheirModifiers) {
  Open(40, 40);
  ed.SelectTool(kToolLine);
  ed.LeftColor = kRed;
  // With Shift the line to (30,12) is forced onto the horizontal axis through (5,5).
  Drag({{5, 5}, {30, 12}}, kShift);
  EXPECT_EQ(ed.TheBitmap.GetPixel(30, 5), kRed) << "onto the axis: 7 is below half of 25";
  EXPECT_EQ(ed.TheBitmap.GetPixel(30, 12), 0u);
  // A drag of (10,6) snaps to the diagonal and one of (-3,10) to the vertical.
  EXPECT_EQ(EightDirections(0, 0, 10, 6), QPoint(10, 10));
  EXPECT_EQ(EightDirections(0, 0, -3, 10), QPoint(0, 10));

  Open(40, 40);
  ed.SelectTool(kToolRectangle);
  ed.ShapeOutline = false;
  // Ctrl and Shift together draw a square centred on the press point whose half-side is the larger
  // offset, 5, giving 15 to 25 on both axes.
  Drag({{20, 20}, {25, 22}}, kCtrl | kShift);
  EXPECT_EQ(ed.TheBitmap.BoundingBox(0), (TRect32{15, 15, 25, 25}));
  ed.ShapeOutline = true;
}

TEST_F(ImageEditorTest, EscFinishesAPolygonAndTheNextPressStartsAnother) {
  Open(40, 40);
  ed.SelectTool(kToolPolygon);
  ed.ShapeFill = false;
  Click(5, 5);
  Click(30, 5);
  Click(30, 30);
  // This Key call ends the polygon; it closes the figure and resets the point count to 0.
  ed.Key(QChar(), true);
  auto* polygon = dynamic_cast<DM_Polygon*>(ed.Tool());
  ASSERT_NE(polygon, nullptr);
  EXPECT_EQ(polygon->n, 0);
  // (30,20) lies on the edge from (30,5) to (30,30), drawn in the default opaque black.
  EXPECT_EQ(ed.TheBitmap.GetPixel(30, 20), 0xFF000000u);
  EXPECT_EQ(ed.TheBitmap.GetPixel(17, 17), 0xFF000000u) << "the closing edge";
  // One click after finishing starts a new polygon with two points, and the finished one stays
  // drawn.
  Click(2, 35);
  EXPECT_EQ(polygon->n, 2);
  EXPECT_EQ(ed.TheBitmap.GetPixel(30, 20), 0xFF000000u) << "the first polygon stays";
}

TEST_F(ImageEditorTest, TextLinesAlignWithinTheirFrameAndACancelDrawsNothing) {
  Open(120, 80);
  ed.SelectTool(kToolText);
  ed.DrawAlign = 1;
  // The scripted reply answers the text prompt; the '#' splits it into a first line "A" and a
  // wider second line "BC".
  ui.ReplyText(QStringLiteral("A#BC"));
  Click(20, 30);
  auto* text = dynamic_cast<DM_Text*>(ed.Tool());
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->text_drawing);
  ed.Key(QChar(), true);
  const TRect32 all = ed.TheBitmap.BoundingBox(0);
  const QSize size = text->GetTextSize();
  // The first line is centred over the wider second one.
  TBitmap32 firstLine(120, 80);
  // Rows from 23 to half the text height hold only the first line, copied out so its extent can be
  // measured alone.
  for (std::int32_t y = 23; y < 23 + size.height() / 2; ++y) {
    for (std::int32_t x = 0; x < 120; ++x) {
      firstLine.SetPixel(x, y, ed.TheBitmap.GetPixel(x, y));
    }
  }
  const TRect32 a = firstLine.BoundingBox(0);
  // The first line's box lies more than a pixel inside the whole text's on both sides, as centring
  // requires.
  EXPECT_GT(a.Left, all.Left + 1);
  EXPECT_LT(a.Right, all.Right - 1);

  Open(120, 80);
  ed.SelectTool(kToolText);
  ui.ReplyText(std::nullopt);
  Click(20, 30);
  // When the prompt is cancelled, nothing is drawn and the bounding box comes back empty with
  // Right below Left.
  EXPECT_LT(ed.TheBitmap.BoundingBox(0).Right, ed.TheBitmap.BoundingBox(0).Left);
  // No reply is left over, so the prompt was still asked.
  EXPECT_EQ(ui.UnusedReplies(), 0);
}

TEST_F(ImageEditorTest, ACopiedSelectionKeepsItsTransparentCornerThroughTheClipboard) {
  Open(10, 10);
  ed.TheBitmap.FillRect(3, 3, 3, 3, kRed, kBlendCopy);
  std::optional<TBitmap32> clipboard;
  ed.WriteClipboard = [&](const TBitmap32& bm) { clipboard = bm; };
  ed.ReadClipboard = [&] { return clipboard; };
  ed.SelectTool(kToolSelectRect);
  Drag({{2, 2}, {6, 6}});
  EXPECT_TRUE(ed.CanCut());
  ed.Copy();
  ASSERT_TRUE(clipboard);
  // The selection spans 2 to 6 but the copy is cropped to the visible red square, 3 pixels wide.
  EXPECT_EQ(clipboard->s_w, 3) << "cropped to what is visible";
  EXPECT_EQ(clipboard->GetPixel(0, 0), kRed);

  ed.Draw_End();
  ed.TheBitmap.SetPixel(3, 3, 0);
  Drag({{3, 3}, {5, 5}});
  ed.Copy();
  // The now transparent corner travels through the clipboard as alpha 1 so it is not cropped away.
  EXPECT_EQ(clipboard->GetPixel(0, 0), 0x01000000u);
  ed.Paste();
  auto* select = dynamic_cast<DM_Select*>(ed.Tool());
  ASSERT_NE(select, nullptr);
  EXPECT_EQ(select->selmode, 5);
  // After pasting, the selection holds the corner at alpha 0 again.
  EXPECT_EQ(select->bm_select.GetPixel(0, 0), 0u) << "the marker alpha goes again";
}

TEST_F(ImageEditorTest, MovingASelectionCutsItOutAndTheRightButtonCopies) {
  Open(12, 12);
  ed.TheBitmap.FillRect(0, 0, 2, 2, kRed, kBlendCopy);
  ed.SelectTool(kToolSelectRect);
  Drag({{0, 0}, {1, 1}});
  // A drag starting inside the selection moves its contents by 5, leaving the origin transparent.
  Drag({{1, 1}, {6, 6}});
  ed.Draw_End();
  EXPECT_EQ(ed.TheBitmap.GetPixel(0, 0), 0u);
  EXPECT_EQ(ed.TheBitmap.GetPixel(5, 5), kRed);
  EXPECT_EQ(ed.TheBitmap.GetPixel(6, 6), kRed);

  Drag({{5, 5}, {6, 6}});
  // A right-button drag moves a copy and leaves the original in place.
  Drag({{5, 5}, {9, 9}}, 0, 1);
  ed.Draw_End();
  EXPECT_EQ(ed.TheBitmap.GetPixel(5, 5), kRed) << "a copy stays behind";
  EXPECT_EQ(ed.TheBitmap.GetPixel(9, 9), kRed);
  ed.Undo();
  // One undo takes back the copied move.
  EXPECT_EQ(ed.TheBitmap.GetPixel(9, 9), 0u);
}

TEST_F(ImageEditorTest, TheMagicWandSelectsARegionAndCtrlRemovesFromIt) {
  Open(10, 4);
  ed.TheBitmap.FillRect(0, 0, 5, 4, kRed, kBlendCopy);
  ed.SelectTool(kToolSelectWand);
  Click(1, 1);
  auto* select = dynamic_cast<DM_Select*>(ed.Tool());
  ASSERT_NE(select, nullptr);
  // The wand takes the whole red region, columns 0 to 4, and stops at the transparent column 5.
  EXPECT_TRUE(select->Selected(4, 3));
  EXPECT_FALSE(select->Selected(5, 0));
  ed.SelectTool(kToolSelectRect);
  EXPECT_EQ(ed.Tool(), select) << "the selection survives a change of kind";
  // With Ctrl the rectangle is removed from the wand's region, leaving columns 2 to 4.
  Drag({{0, 0}, {1, 3}}, kCtrl);
  EXPECT_FALSE(select->Selected(1, 1));
  EXPECT_TRUE(select->Selected(2, 1));
  ed.DeleteSelection();
  // Deleting clears only the still-selected pixels; column 0, removed by Ctrl, keeps its red.
  EXPECT_EQ(ed.TheBitmap.GetPixel(3, 2), 0u);
  EXPECT_EQ(ed.TheBitmap.GetPixel(0, 2), kRed);
}

TEST_F(ImageEditorTest, NewAsksOnlyForResizablePicturesAndRefusesHugeOnes) {
  Open(20, 10, false);
  ed.TheBitmap.Fill(kRed, kBlendCopy);
  // A fixed-size picture ignores the requested size: it keeps 20 x 10 and is only cleared.
  EXPECT_TRUE(ed.NewImage(std::pair{5, 5}));
  EXPECT_EQ(ed.TheBitmap.s_w, 20);
  EXPECT_EQ(ed.TheBitmap.GetPixel(0, 0), 0u);

  Open(0, 0);
  EXPECT_EQ(ed.NewImageDefaults(), (std::pair{64, 64}));
  // A cancelled request, a zero side and an oversized picture are all refused; only the oversized
  // one reports a message.
  EXPECT_FALSE(ed.NewImage(std::nullopt));
  EXPECT_FALSE(ed.NewImage(std::pair{0, 5}));
  EXPECT_FALSE(ed.NewImage(std::pair{100000, 100000}));
  EXPECT_EQ(ui.Messages(), QStringList{QStringLiteral("Image is too large to create.")});
  EXPECT_TRUE(ed.NewImage(std::pair{7, 3}));
  EXPECT_EQ(ed.TheBitmap.s_w, 7);
  // A successful new picture asks for the whole view to be redrawn.
  EXPECT_TRUE(ed.TakeChanges().view);
}

TEST_F(ImageEditorTest, EffectsOnLargePicturesShowTheirTitleAsProgress) {
  Open(64, 64);
  ed.ChangeImage(16);
  // A 64 x 64 effect shows no progress, while 1024 x 1024 shows the effect title, and the progress
  // is hidden again afterwards.
  EXPECT_TRUE(ui.History().empty());
  Open(1024, 1024);
  ed.ChangeImage(16);
  ASSERT_FALSE(ui.History().empty());
  EXPECT_EQ(ui.History().front().text, QStringLiteral("Invert the Color"));
  EXPECT_FALSE(ui.ProgressShowing());
  // Inverting a transparent pixel flips the colour channels and keeps alpha 0.
  EXPECT_EQ(ed.TheBitmap.GetPixel(0, 0), 0x00FFFFFFu);
}

TEST_F(ImageEditorTest, ClosingAsksOnlyAboutUnsavedChanges) {
  Open(4, 4);
  EXPECT_TRUE(ed.MayClose());
  ed.ChangeImage(16);
  // The replies answer the two questions in order, so the first close is cancelled and the second
  // agrees to save.
  ui.ReplyAnswer(platform::Ui::Answer::Cancel).ReplyAnswer(platform::Ui::Answer::Yes);
  EXPECT_FALSE(ed.MayClose());
  EXPECT_TRUE(ed.MayClose());
  EXPECT_TRUE(ed.SaveChanges);
  EXPECT_EQ(ui.Questions(), (QStringList{QStringLiteral("Save the changes to the image?"),
                                         QStringLiteral("Save the changes to the image?")}));
  Open(4, 4);
  ed.ChangeImage(16);
  ed.CloseSaving(1);
  EXPECT_TRUE(ed.MayClose());
  EXPECT_EQ(ed.NextAction, 1);
  // The recorder persists across reopening, so the two earlier questions are still counted and
  // CloseSaving added none.
  EXPECT_EQ(ui.Questions().size(), 2);
}

TEST_F(ImageEditorTest, StatusShowsHintPositionZoomSizeAndMemory) {
  Open(500, 600);
  ed.MouseMove(0, 0, 7, 9);
  EXPECT_EQ(ed.StatusTexts(),
            (QStringList{ed.DrawHint, QStringLiteral(" (7,9)"), QStringLiteral(" Zoom: 100%"),
                         QStringLiteral(" Size: 500 x 600"), QStringLiteral(" Memory: 1.2 MB")}));
  Open(20, 20);
  // Every status part begins with a space; a 20 x 20 picture reports its memory in kilobytes.
  EXPECT_EQ(ed.StatusTexts()[4], QStringLiteral(" Memory: 1 KB"));
}

TEST_F(ImageEditorTest, KeysSelectToolsEscEndsAndDigitsPassThrough) {
  Open(4, 4);
  EXPECT_TRUE(ed.Key(QLatin1Char('w'), false));
  EXPECT_EQ(ed.DrawKind, kToolSelectWand);
  // Selecting a tool also picks the option groups it shows.
  EXPECT_EQ(ed.Groups, kGroupColorMode | kGroupTolerance);
  EXPECT_TRUE(ed.Key(QLatin1Char('E'), false));
  EXPECT_EQ(ed.DrawKind, kToolErase);
  EXPECT_EQ(ed.Groups, kGroupHardness);
  // Digits are not handled and return false so they reach other controls; 'x' is consumed but
  // leaves the tool unchanged.
  EXPECT_FALSE(ed.Key(QLatin1Char('5'), false));
  EXPECT_TRUE(ed.Key(QLatin1Char('x'), false));
  EXPECT_EQ(ed.DrawKind, kToolErase);
}

// The outside editor is the recording helper, told what to do with the picture file.
TEST(OutsideImageEditor, ThePictureMakesARoundTripAsAPngFile) {
  using testing_support::FreshFolder;
  using testing_support::ScopedVariable;
  ASSERT_TRUE(platform::CreateTempFolder({FreshFolder()}));
  const QString editor = FreshFolder() + QStringLiteral("editor");
  // The recording helper is copied in as the outside editor and made executable by its owner.
  ASSERT_TRUE(QFile::copy(QStringLiteral(VORZEL_RECORD_ARGS), editor));
  QFile::setPermissions(editor, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  const QString wide = FreshFolder() + QStringLiteral("wide.png");
  // A 6 x 2 blue PNG stands as a larger result, and junk.png as output that cannot be decoded.
  ASSERT_TRUE(SaveToImageFile(TBitmap32(6, 2, kBlue), wide));
  const QString junk = FreshFolder() + QStringLiteral("junk.png");
  testing_support::WriteWholeFile(junk, "not a picture");
  const TBitmap32 original(4, 3, kRed);
  const struct {
    const char* name;
    std::optional<QByteArray> action;
    QString from;
    bool canresize;
    bool result;
    std::int32_t width;
    QStringList messages;
  } cases[] = {
      {"a larger picture comes back", "copy", wide, true, true, 6, {}},
      {"a fixed size is kept", "copy", wide, false, true, 4, {}},
      {"the output does not decode",
       "copy",
       junk,
       true,
       false,
       4,
       {QStringLiteral("Failed to read back the image file.")}},
      {"the file is deleted",
       "delete",
       QString(),
       true,
       false,
       4,
       {QStringLiteral("Failed to read back the image file.")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The helper's action comes from VORZEL_EDIT, its source file from VORZEL_EDIT_TEXT, and its
    // sleep from VORZEL_SLEEP_MS.
    const ScopedVariable action("VORZEL_EDIT", c.action);
    const ScopedVariable from("VORZEL_EDIT_TEXT", c.from.toLocal8Bit());
    const ScopedVariable sleep("VORZEL_SLEEP_MS", QByteArray("1100"));
    RecordingUi ui;
    ScopedUi installed(ui);
    TBitmap32 bitmap = original;
    EXPECT_EQ(EditImageExternally(bitmap, c.canresize, editor), c.result);
    EXPECT_EQ(bitmap.s_w, c.width);
    // A successful round trip brings back the blue file; a failure leaves the red picture
    // untouched, and a fixed size keeps width 4 even after success.
    EXPECT_EQ(bitmap.GetPixel(0, 0), c.result ? kBlue : kRed);
    EXPECT_EQ(ui.Messages(), c.messages);
  }
  // An editor that returns at once leaves its file for later saves, and says which.
  {
    // With the action unset the helper does nothing, and the editor reports failure together with
    // the path of the file it left behind.
    const ScopedVariable action("VORZEL_EDIT", std::nullopt);
    RecordingUi ui;
    ScopedUi installed(ui);
    TBitmap32 bitmap = original;
    QString kept;
    EXPECT_FALSE(EditImageExternally(bitmap, true, editor, &kept));
    EXPECT_TRUE(QFile::exists(kept)) << kept.toStdString();
    EXPECT_TRUE(kept.endsWith(QStringLiteral(".png")));
    EXPECT_EQ(ui.Messages().size(), 1);
  }
  // The temporary folder made at the start is removed once all cases have run.
  platform::RemoveTempFolder();
}

}  // namespace
}  // namespace imaging
