/*
 * Tests CPathEditor by opening it on the one path of a fresh project, driving it with mouse
 * presses, moves and releases, list buttons and tool prompts, and then comparing the path's
 * points, the selection, the undo and change state, the status texts and the drawn pixels with
 * worked values. The fixture installs a RecordingUi for the whole test, and the tests queue
 * replies on it before calling a tool that asks. PathDrawTest adds a three-point open path for the
 * pixel checks. CurvePositions and PointText are static, so some tests call them without an
 * editor.
 */
#include "editors/Path_Editor.h"

#include "imaging/Bitmap32_Class.h"
#include "model/Background_Class.h"
#include "model/Project.h"
#include "model/Room_Class.h"
#include "platform/Platform_RecordingUi.h"
#include "platform/Support_Round.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace editors {
namespace {

using model::CPath;

// A point as the tests write and compare it; speed defaults to 100, so most cases give only x and
// y.
struct RPoint {
  double x;
  double y;
  double speed = 100;
};

class PathEditorTest : public ::testing::Test {
 protected:
  // Adds the one path every test edits and clears the list's changed flag, so later checks of
  // Changed() see only what the editor did.
  PathEditorTest() {
    m_index = m_project.paths.Add();
    m_project.paths.SetName(m_index, QStringLiteral("pth_patrol"));
    m_project.paths.SetChanged(false);
  }

  // Looked up afresh by index on each call, so it reflects whatever the editor or the test has
  // done since.
  CPath& Path() { return *m_project.paths.GetAs<CPath>(m_index); }
  void SetPoints(const std::vector<RPoint>& points) {
    for (const RPoint& p : points) {
      Path().AddPoint(p.x, p.y, p.speed);
    }
  }
  // Copies the waypoints into RPoint values so that whole paths compare with one EXPECT_EQ and
  // print through PrintTo when they differ.
  std::vector<RPoint> Points() {
    std::vector<RPoint> points;
    for (const model::RWayPoint& p : Path().Points()) {
      points.push_back({p.x, p.y, p.speed});
    }
    return points;
  }
  // Each call builds a new editor on the path as it is at that moment, so stored snaps and the
  // opening window are read then; the default view is 640 by 480.
  CPathEditor Open(QSize view = QSize(640, 480)) { return CPathEditor(m_project, m_index, view); }

  // Declared before m_installed so the recorder exists when ScopedUi takes it; members are
  // destroyed in reverse order, so the scope ends before the recorder goes.
  platform::RecordingUi m_ui;
  platform::ScopedUi m_installed{m_ui};
  model::CProject m_project;
  int m_index = 0;
};

// Exact comparison; results that are not whole numbers, as after a rotation, are checked field by
// field with EXPECT_NEAR instead.
bool operator==(const RPoint& a, const RPoint& b) {
  return a.x == b.x && a.y == b.y && a.speed == b.speed;
}

// Found by googletest through argument-dependent lookup, so a failing comparison prints each point
// as (x, y, sp speed).
void PrintTo(const RPoint& p, std::ostream* os) {
  *os << "(" << p.x << ", " << p.y << ", sp " << p.speed << ")";
}

// Coordinates and speed round half to even: 2.5 gives 2, 3.5 gives 4, -1.5 gives -2 and a speed of
// 0.5 gives 0; the bracketed part is padded to 12 characters, "(5,7)" with 7 blanks, before "sp:".
TEST(PathEditorText, PointEntriesArePaddedAndRoundedHalfToEven) {
  const struct {
    model::RWayPoint point;
    const char* text;
  } cases[] = {
      {{5, 7, 100}, "(5,7)       sp: 100"},
      {{2.5, 3.5, 0.5}, "(2,4)       sp: 0"},
      {{-1.5, 12345.4, 1000000}, "(-2,12345)  sp: 1000000"},
      // Longer than the padding: one blank stays.
      {{123456, -654321, 7}, "(123456,-654321) sp: 7"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CPathEditor::PointText(c.point), QString::fromLatin1(c.text));
  }
}

TEST_F(PathEditorTest, LeftPressOnEmptySpaceAddsTheSnappedPoint) {
  // Snap 16: 23/16 = 1.44 and 9/16 = 0.56 give (16, 16); the halves 24/16 and 8/16 go to the
  // even neighbours 2 and 0.
  const struct {
    int x, y;
    bool alt;
    RPoint added;
  } cases[] = {
      {23, 9, false, {16, 16}},
      {24, 8, false, {32, 0}},
      {40, 56, false, {32, 64}},
      {23, 9, true, {23, 9}},
  };
  // Each case starts from an empty path and a fresh editor; the press adds the point, selects it
  // as index 0 and starts dragging it. With Alt the raw position is kept, so (23, 9) stays as it
  // is.
  for (const auto& c : cases) {
    Path().ClearPoints();
    CPathEditor editor = Open();
    editor.MousePress(EPathButton::Left, c.x, c.y, false, c.alt);
    EXPECT_EQ(Points(), std::vector<RPoint>{c.added}) << c.x << ", " << c.y;
    EXPECT_EQ(editor.Selected(), 0);
    EXPECT_TRUE(editor.Dragging());
  }
}

// Stored snaps of 0 or below are used as 1, and 5000 is used as 999: a press at x 700 then gives
// 700 / 999 = 0.70, rounded to 1, so x 999; a snap of 10 turns 24 into 20.
TEST_F(PathEditorTest, SnapsReadFromFilesAreUsedWithinTheirRange) {
  const struct {
    std::int32_t stored;
    int used;
    int pressX;
    double addedX;
  } cases[] = {
      {0, 1, 23, 23},
      {-5, 1, 23, 23},
      {5000, 999, 700, 999},
      {10, 10, 24, 20},
  };
  for (const auto& c : cases) {
    Path().ClearPoints();
    Path().SetHSnap(c.stored);
    Path().SetVSnap(c.stored);
    CPathEditor editor = Open();
    EXPECT_EQ(editor.HSnap(), c.used);
    EXPECT_EQ(editor.VSnap(), c.used);
    editor.MousePress(EPathButton::Left, c.pressX, 0, false, false);
    ASSERT_EQ(Path().Count(), 1) << c.stored;
    EXPECT_EQ(Path().Point(0).x, c.addedX) << c.stored;
    // Drawing with such snaps neither divides by zero nor loops for ever.
    QImage picture;
    editor.Draw(picture);
  }
}

TEST_F(PathEditorTest, APressNearAPointTakesItAndTenPixelsAwayIsNotNear) {
  SetPoints({{100, 100, 40}, {300, 100, 60}});
  CPathEditor editor = Open();
  // Within 10 pixels (squared distance 81): the point is selected and dragged, one change.
  editor.MousePress(EPathButton::Left, 309, 100, false, false);
  EXPECT_EQ(editor.Selected(), 1);
  EXPECT_EQ(Path().Count(), 2);
  // Only the last position counts: 352 / 16 = 22 and 131 / 16 = 8.19 give (352, 128); the point
  // keeps its speed of 60, and the whole drag is undone by one Undo.
  editor.MouseMove(330, 120, false);
  editor.MouseMove(352, 131, false);
  editor.MouseRelease(EPathButton::Left);
  EXPECT_FALSE(editor.Dragging());
  EXPECT_EQ(Points(), (std::vector<RPoint>{{100, 100, 40}, {352, 128, 60}}));
  editor.Undo();
  EXPECT_EQ(Points(), (std::vector<RPoint>{{100, 100, 40}, {300, 100, 60}}));

  // Exactly 10 pixels away: a new point, with the last point's speed.
  editor.MousePress(EPathButton::Left, 110, 100, true, true);
  EXPECT_EQ(Path().Count(), 2) << "Shift with no point near does nothing";
  // Alt keeps (110, 100) unsnapped; the new point is appended with the speed of the last point and
  // becomes the selection.
  editor.MousePress(EPathButton::Left, 110, 100, false, true);
  EXPECT_EQ(Points(), (std::vector<RPoint>{{100, 100, 40}, {300, 100, 60}, {110, 100, 60}}));
  EXPECT_EQ(editor.Selected(), 2);
}

// Distances from the points at 100, 104, 96 and 102: a press at 101 is 1 from both 100 and 102 and
// takes index 0, the first of them; 103 is 1 from both 104 and 102 and takes 1; 98 is 2 from both
// 100 and 96 and takes 0.
TEST_F(PathEditorTest, NearIsTheClosestAndTheFirstOfEquals) {
  SetPoints({{100, 100}, {104, 100}, {96, 100}, {102, 100}});
  CPathEditor editor = Open();
  const struct {
    int x;
    int selected;
  } cases[] = {{101, 0}, {102, 3}, {97, 2}, {105, 1}, {103, 1}, {98, 0}};
  for (const auto& c : cases) {
    // Alt stops snapping, and a press near an existing point only selects it, so the count stays
    // 4.
    editor.MousePress(EPathButton::Left, c.x, 100, false, true);
    editor.MouseRelease(EPathButton::Left);
    EXPECT_EQ(editor.Selected(), c.selected) << c.x;
  }
  EXPECT_EQ(Path().Count(), 4);
}

TEST_F(PathEditorTest, ShiftPressInsertsAndRightPressDeletesTheNearPoint) {
  SetPoints({{0, 0, 10}, {100, 0, 20}, {200, 0, 30}});
  CPathEditor editor = Open();
  editor.Select(2);
  // Shift near (100, 0) inserts before it the snapped press position, with 98 / 16 = 6.1 and 5 /
  // 16 = 0.3 giving (96, 0), and the speed 20 of the point it was near; the new point is selected
  // and dragged.
  editor.MousePress(EPathButton::Left, 98, 5, true, false);
  EXPECT_EQ(Points(), (std::vector<RPoint>{{0, 0, 10}, {96, 0, 20}, {100, 0, 20}, {200, 0, 30}}));
  EXPECT_EQ(editor.Selected(), 1);
  // 45 / 16 = 2.8 rounds to 3, so y becomes 48.
  editor.MouseMove(96, 45, false);
  editor.MouseRelease(EPathButton::Left);
  EXPECT_EQ(Path().Point(1).y, 48);

  editor.Select(3);
  editor.MousePress(EPathButton::Right, 150, 150, false, false);
  EXPECT_EQ(Path().Count(), 4) << "nothing near";
  // Deleting index 0 moves the selected point (200, 0) from index 3 down to 2, and the selection
  // follows it.
  editor.MousePress(EPathButton::Right, 3, 3, false, false);
  EXPECT_EQ(Points(), (std::vector<RPoint>{{96, 48, 20}, {100, 0, 20}, {200, 0, 30}}));
  EXPECT_EQ(editor.Selected(), 2) << "the same point stays selected";
  // Deleting the selected point itself leaves nothing selected.
  editor.MousePress(EPathButton::Right, 200, 0, false, false);
  EXPECT_EQ(editor.Selected(), -1);
}

TEST_F(PathEditorTest, PressesThatFindNothingMarkNoChange) {
  SetPoints({{0, 0}});
  CPathEditor editor = Open();
  editor.MousePress(EPathButton::Left, 300, 300, true, false);
  editor.MousePress(EPathButton::Right, 300, 300, false, false);
  // Selecting a point and letting go without moving it changes nothing either.
  editor.MousePress(EPathButton::Left, 1, 1, false, false);
  editor.MouseMove(1, 1, false);
  editor.MouseRelease(EPathButton::Left);
  // Neither the editor's flag nor the project's path list flag is set.
  EXPECT_FALSE(editor.IsChanged());
  EXPECT_FALSE(m_project.paths.Changed());
}

TEST_F(PathEditorTest, UndoTwiceRedoesAndKeepsTheChosenRoom) {
  m_project.rooms.Add();
  const int room = m_project.rooms.Add();
  SetPoints({{10, 10}});
  CPathEditor editor = Open();
  // With no undo state yet, Undo leaves the path alone.
  EXPECT_FALSE(editor.CanUndo());
  editor.Undo();
  EXPECT_EQ(Path().Count(), 1) << "no undo state yet";
  editor.AddPoint(50, 60, 70);
  editor.SetKind(CPath::kSmooth);
  editor.SetBackRoom(room);
  // The first Undo goes back only to before SetKind and keeps the added point; the second brings
  // the smooth kind back, and neither touches the chosen room.
  editor.Undo();
  EXPECT_EQ(Path().Kind(), CPath::kStraight);
  EXPECT_EQ(Path().Count(), 2);
  EXPECT_EQ(editor.BackRoom(), room);
  editor.Undo();
  EXPECT_EQ(Path().Kind(), CPath::kSmooth);
  EXPECT_EQ(Points(), (std::vector<RPoint>{{10, 10}, {50, 60, 70}}));
  EXPECT_EQ(editor.BackRoom(), room);
}

// The background room is a viewing choice: it sets no change flag and takes no undo state. Once
// that room is deleted, the editor reports -1 and a null picture.
TEST_F(PathEditorTest, ChoosingTheRoomIsNoChangeAndADeletedRoomIsNone) {
  const int room = m_project.rooms.Add();
  m_project.rooms.SetName(room, QStringLiteral("rm_hall"));
  CPathEditor editor = Open();
  EXPECT_EQ(editor.StatusRoom(), QStringLiteral("Room: "));
  editor.SetBackRoom(room);
  EXPECT_FALSE(editor.IsChanged());
  EXPECT_FALSE(editor.CanUndo());
  EXPECT_EQ(editor.StatusRoom(), QStringLiteral("Room: rm_hall"));
  EXPECT_FALSE(editor.RoomPicture(true, {}).isNull());
  m_project.rooms.Delete(room);
  EXPECT_EQ(editor.BackRoom(), -1);
  EXPECT_EQ(editor.StatusRoom(), QStringLiteral("Room: "));
  EXPECT_TRUE(editor.RoomPicture(true, {}).isNull());
}

TEST_F(PathEditorTest, TheRoomPictureIsTheRoomsOwnDrawingOverWhite) {
  const int back = m_project.backgrounds.Add();
  m_project.backgrounds.GetAs<model::CBackground>(back)->i_bitmap =
      imaging::TBitmap32(32, 32, imaging::MakeColor32(200, 40, 40, 160));
  const int room = m_project.rooms.Add();
  auto& drawn = *m_project.rooms.GetAs<model::CRoom>(room);
  drawn.r_width = 300;
  drawn.r_color = 0x206020;
  // Tiles start at i * 23 % 700 - 50 and i * 37 % 500 - 30 on depths 0 to 2, so some lie at
  // negative positions and some beyond the room's width of 300.
  for (int i = 0; i < 40; ++i) {
    model::RTile tile;
    tile.x = i * 23 % 700 - 50;
    tile.y = i * 37 % 500 - 30;
    tile.index = back;
    tile.w = 32;
    tile.h = 32;
    tile.depth = i % 3;
    drawn.AddTile(tile, m_project.lastTileId);
  }
  CPathEditor editor = Open();
  editor.SetBackRoom(room);
  editor.ViewRight();
  editor.ViewDown();
  // Drawn over white at the editor's window offset and scale 1.0, after ViewRight and ViewDown
  // moved the window from the origin; the lambda runs again after the change so both sides see the
  // new tile.
  const auto expected = [&] {
    QImage picture(editor.ViewSize(), QImage::Format_ARGB32);
    picture.fill(Qt::white);
    const model::CProjectRoomLookup lookup(m_project);
    drawn.Draw(picture, static_cast<int>(editor.WinLeft()), static_cast<int>(editor.WinTop()), 1.0,
               {lookup, m_project.sprites, m_project.backgrounds, true, {}});
    return picture;
  };
  EXPECT_EQ(editor.RoomPicture(true, {}), expected());
  // A tile added in the room's window shows once the path's window is active again.
  model::RTile late;
  late.x = editor.WinLeft() + 5;
  late.y = editor.WinTop() + 5;
  late.index = back;
  late.w = 32;
  late.h = 32;
  drawn.AddTile(late, m_project.lastTileId);
  // The expected picture is rebuilt from the room, so this holds only if the editor's picture
  // follows the room after RoomChanged.
  editor.RoomChanged();
  EXPECT_EQ(editor.RoomPicture(true, {}), expected());
}

// SetTime(0) lets the test see the editor stamp the path's time on a change. RestoreSaved then
// brings back the name and the path as they were at opening: precision 4, horizontal snap 16 and
// the one point.
TEST_F(PathEditorTest, ChangesTouchThePathAndNoGivesBackPathAndName) {
  SetPoints({{1, 2, 3}});
  m_project.paths.SetTime(m_index, 0);
  CPathEditor editor = Open();
  editor.Rename(QStringLiteral("pth_patrol"));
  EXPECT_FALSE(editor.IsChanged()) << "the same name is no rename";
  editor.Rename(QStringLiteral("pth_guard"));
  editor.SetPrecision(7);
  editor.SetHSnap(8);
  EXPECT_TRUE(editor.IsChanged());
  EXPECT_TRUE(m_project.paths.Changed());
  EXPECT_NE(m_project.paths.TimeOf(m_index), 0);
  EXPECT_EQ(m_project.paths.NameOf(m_index), QStringLiteral("pth_guard"));
  editor.RestoreSaved();
  EXPECT_EQ(m_project.paths.NameOf(m_index), QStringLiteral("pth_patrol"));
  EXPECT_EQ(Path().Precision(), 4);
  EXPECT_EQ(Path().HSnap(), 16);
  EXPECT_EQ(Points(), (std::vector<RPoint>{{1, 2, 3}}));
}

// EditPoint reports whether anything changed and compares with the rounded point, so x 10.4 counts
// as 10. An x of 150000 is stored as 99999 while a y of -150000 is kept, so asking for 100000
// afterwards gives the same point.
TEST_F(PathEditorTest, FieldEditsChangeTheSelectedPointOnlyWhenTheyDiffer) {
  SetPoints({{10.4, 20, 100}});
  CPathEditor editor = Open();
  EXPECT_FALSE(editor.EditPoint(1, 2, 3)) << "no point selected";
  editor.Select(0);
  EXPECT_FALSE(editor.EditPoint(10, 20, 100)) << "equal to the rounded point";
  EXPECT_FALSE(editor.IsChanged());
  EXPECT_TRUE(editor.EditPoint(150000, -150000, 5));
  EXPECT_EQ(Points(), (std::vector<RPoint>{{99999, -150000, 5}}));
  EXPECT_FALSE(editor.EditPoint(100000, -150000, 5)) << "capped, so the same";
}

// InsertPoint and DeletePoint act only with a point selected. AddPoint appends and selects the new
// point, so two adds leave index 1 selected; InsertPoint puts its point before the selection and
// selects it.
TEST_F(PathEditorTest, ListButtonsAddInsertAndDeleteAroundTheSelection) {
  CPathEditor editor = Open();
  editor.InsertPoint(1, 1, 1);
  editor.DeletePoint();
  EXPECT_EQ(Path().Count(), 0) << "both need a selected point";
  editor.AddPoint(10, 0, 100);
  editor.AddPoint(20, 0, 100);
  EXPECT_EQ(editor.Selected(), 1);
  editor.InsertPoint(15, 5, 50);
  EXPECT_EQ(editor.Selected(), 1);
  EXPECT_EQ(Points(), (std::vector<RPoint>{{10, 0, 100}, {15, 5, 50}, {20, 0, 100}}));
  editor.Select(2);
  editor.DeletePoint();
  EXPECT_EQ(editor.Selected(), 1) << "the new last point";
  editor.Select(0);
  editor.DeletePoint();
  EXPECT_EQ(editor.Selected(), 0) << "the point that took its place";
  EXPECT_EQ(Points(), (std::vector<RPoint>{{15, 5, 50}}));
}

TEST_F(PathEditorTest, ToolsAskTheirQuestionsAndACancelChangesNothing) {
  SetPoints({{0, 0}, {100, 0}});
  CPathEditor editor = Open();
  // Replies are consumed in the order the tools ask: No for clearing, then a cancelled prompt for
  // each of Shift, Rotate and Scale.
  m_ui.ReplyYesNo(false)
      .ReplyNumbers(std::nullopt)
      .ReplyNumbers(std::nullopt)
      .ReplyNumbers(std::nullopt);
  editor.ClearPoints();
  editor.Shift();
  editor.Rotate();
  editor.Scale();
  EXPECT_EQ(Path().Count(), 2);
  EXPECT_FALSE(editor.IsChanged());
  EXPECT_FALSE(editor.CanUndo());

  // Shift adds (10, -5). Scaling 200 % across and 100 % down works about the centre x 60, so 10
  // goes to 60 - 100 = -40 and 110 to 160. Rotating by 90 about the centre (60, -5) turns the x
  // offsets -100 and 100 into y values 95 and -105.
  m_ui.ReplyNumbers(std::vector<int>{10, -5})
      .ReplyNumbers(std::vector<int>{200, 100})
      .ReplyNumbers(std::vector<int>{90})
      .ReplyYesNo(true);
  editor.Shift();
  EXPECT_EQ(Points(), (std::vector<RPoint>{{10, -5}, {110, -5}}));
  editor.Scale();
  EXPECT_EQ(Points(), (std::vector<RPoint>{{-40, -5}, {160, -5}}));
  editor.Rotate();
  EXPECT_NEAR(Path().Point(0).y, 95, 1e-9);
  EXPECT_NEAR(Path().Point(1).y, -105, 1e-9);
  editor.ClearPoints();
  EXPECT_EQ(Path().Count(), 0);
  // The clear question was asked twice, refused once and accepted once, and no reply is left over.
  EXPECT_EQ(m_ui.Questions(), QStringList(2, "Are you sure you want to clear the entire path?"));
  EXPECT_TRUE(m_ui.Unexpected().isEmpty());
  EXPECT_EQ(m_ui.UnusedReplies(), 0);
}

TEST_F(PathEditorTest, NumberPromptsHaveTheirLabelsAndStartValues) {
  // No replies are queued; only what was shown is checked, with each number field's label and
  // start value: 0 for shifting and for the angle, 100 for scaling.
  CPathEditor editor = Open();
  editor.Shift();
  editor.Rotate();
  editor.Scale();
  QStringList asked;
  for (const platform::RecordingUi::Shown& shown : m_ui.History()) {
    QStringList parts{shown.text};
    for (const platform::Ui::NumberField& field : shown.fields) {
      parts << field.label + QString::number(field.value);
    }
    asked << parts.join(QStringLiteral(" | "));
  }
  EXPECT_EQ(asked,
            (QStringList{"Shift the path | horizontal:0 | vertical:0", "Rotate the path | angle:0",
                         "Scale the path | horizontal:100 | vertical:100"}));
}

// When any point lies outside the 640 by 480 view at the origin, the window is centred on the
// points' bounding box: centre (1000, 1000) less half the view (320, 240) gives (680, 760), and
// (100, 500.5) gives a top of 500.5 - 240 = 260.5, rounded to 260.
TEST_F(PathEditorTest, TheViewOpensAtTheOriginUnlessThePointsLieOutside) {
  const struct {
    std::vector<RPoint> points;
    std::int64_t left, top;
  } cases[] = {
      {{{900, 950}, {1100, 1050}}, 680, 760},
      {{{50, 60}, {150, 140}}, 0, 0},
      {{}, 0, 0},
      {{{-10, 10}}, -330, -230},
      // Only one coordinate outside is enough; halves round to even.
      {{{100, 500.5}}, -220, 260},
  };
  for (const auto& c : cases) {
    Path().ClearPoints();
    SetPoints(c.points);
    CPathEditor editor = Open();
    EXPECT_EQ(editor.WinLeft(), c.left) << c.points.size();
    EXPECT_EQ(editor.WinTop(), c.top) << c.points.size();
  }
}

// On a 402 by 301 view a quarter moves 100 across and 75 down; the area's far corner is the window
// plus the view size. CenterView puts the box centre (200, 150) in the middle: 200 - 201 = -1 and
// 150 - 150.5 = -0.5, rounded to 0; with no points it gives left 0.
TEST_F(PathEditorTest, ViewButtonsMoveByQuartersAndCenterOnThePath) {
  SetPoints({{100, 100}, {300, 200}});
  CPathEditor editor = Open(QSize(402, 301));
  editor.ViewRight();
  editor.ViewDown();
  EXPECT_EQ(editor.StatusArea(), QStringLiteral("Area: (100,75)->(502,376)"));
  editor.ViewLeft();
  editor.ViewLeft();
  editor.ViewUp();
  EXPECT_EQ(editor.StatusArea(), QStringLiteral("Area: (-100,0)->(302,301)"));
  editor.CenterView();
  EXPECT_EQ(editor.WinLeft(), -1);
  EXPECT_EQ(editor.WinTop(), 0) << "150 - 150.5 rounds to even";
  Path().ClearPoints();
  editor.CenterView();
  EXPECT_EQ(editor.WinLeft(), 0);
}

// The status stays empty until the pointer moves, then shows the snapped room position, with 23
// and 9 both giving 16. The middle button moves the window against the pointer's travel from the
// press: (50, 50) to (20, 70) gives (30, -20), and to (60, 40) gives (-10, 10).
TEST_F(PathEditorTest, MiddleButtonPansAndTheStatusFollowsThePointer) {
  CPathEditor editor = Open(QSize(200, 100));
  EXPECT_EQ(editor.StatusX(), QStringLiteral("x: "));
  editor.MouseMove(23, 9, false);
  EXPECT_EQ(editor.StatusX(), QStringLiteral("x: 16"));
  EXPECT_EQ(editor.StatusY(), QStringLiteral("y: 16"));
  editor.MousePress(EPathButton::Middle, 50, 50, false, false);
  editor.MouseMove(20, 70, true);
  EXPECT_EQ(editor.StatusArea(), QStringLiteral("Area: (30,-20)->(230,80)"));
  // With the last argument true, the status shows the unsnapped room position, 20 + 30 = 50.
  EXPECT_EQ(editor.StatusX(), QStringLiteral("x: 50"));
  editor.MouseMove(60, 40, false);
  EXPECT_EQ(editor.StatusArea(), QStringLiteral("Area: (-10,10)->(190,110)"));
  editor.MouseRelease(EPathButton::Middle);
  // After the release, moves no longer pan; panning neither adds points nor marks a change.
  editor.MouseMove(0, 0, false);
  EXPECT_EQ(editor.WinLeft(), -10);
  EXPECT_EQ(Path().Count(), 0);
  EXPECT_FALSE(editor.IsChanged());
}

// A small view of a straight path from (10, 10) to (50, 10) and back, drawn over white.
class PathDrawTest : public PathEditorTest {
 protected:
  // Open, so no segment joins the last point to the first: the points form an L from (10, 10)
  // right to (50, 10) and down to (50, 40).
  PathDrawTest() {
    Path().SetClosed(false);
    SetPoints({{10, 10}, {50, 10}, {50, 40}});
  }
  // Drops the alpha byte so that colours compare as 0xRRGGBB.
  static QRgb At(const QImage& picture, int x, int y) { return picture.pixel(x, y) & 0xFFFFFF; }
};

TEST_F(PathDrawTest, CurveAndMarkersOverWhite) {
  // With the grid off, the yellow curve runs along y 10 with a one-pixel black edge on either
  // side; markers colour the start green, other points blue and the selection red; the far corners
  // stay white.
  CPathEditor editor = Open(QSize(64, 48));
  editor.SetShowGrid(false);
  editor.Select(2);
  QImage picture;
  editor.Draw(picture);
  ASSERT_EQ(picture.size(), QSize(64, 48));
  ASSERT_EQ(picture.format(), QImage::Format_ARGB32);
  const struct {
    int x, y;
    QRgb rgb;
  } pixels[] = {
      {30, 10, 0xFFFF00},  // yellow line on top
      {30, 9, 0x000000},   // black border of the 3-pixel pen
      {30, 11, 0x000000}, {30, 13, 0xFFFFFF}, {30, 20, 0xFFFFFF},
      {50, 25, 0xFFFF00}, {10, 10, 0x00FF00},  // the start
      {50, 10, 0x0000FF},                      // a control point
      {50, 40, 0xFF0000},                      // the selected one
      {0, 0, 0xFFFFFF},   {63, 47, 0xFFFFFF},
  };
  for (const auto& p : pixels) {
    EXPECT_EQ(At(picture, p.x, p.y), p.rgb) << p.x << ", " << p.y;
  }
}

// A horizontal snap of 16 draws lines every 16 pixels by XOR with the room picture, turning
// 0x204080 into 0xDFBF7F. ViewRight moves the window by a quarter of 64, which is 16, so the lines
// still fall on view x 0 and 16.
TEST_F(PathDrawTest, GridInvertsAtSnapMultiplesOverTheRoomPicture) {
  Path().ClearPoints();
  Path().SetHSnap(16);
  Path().SetVSnap(3);
  CPathEditor editor = Open(QSize(64, 48));
  editor.ViewRight();  // 16 pixels: the lines stay at view multiples of 16
  editor.ViewDown();
  QImage room(64, 48, QImage::Format_ARGB32);
  room.fill(qRgb(0x20, 0x40, 0x80));
  QImage picture;
  editor.Draw(picture, room);
  EXPECT_EQ(At(picture, 16, 5), 0xDFBF7Fu) << "inverted room colour";
  EXPECT_EQ(At(picture, 0, 5), 0xDFBF7Fu);
  EXPECT_EQ(At(picture, 17, 5), 0x204080u);
  EXPECT_EQ(At(picture, 17, 6), 0x204080u) << "a vertical snap of 3 shows no lines";

  editor.SetShowGrid(false);
  editor.Draw(picture, room);
  EXPECT_EQ(At(picture, 16, 5), 0x204080u);

  // At offset (21, 17) the lines lie at room multiples: view x 11, 27, ... and y 15, 31, ...
  Path().SetVSnap(16);
  editor.SetShowGrid(true);
  // Pressing the middle button at (0, 0) and moving to (-5, -5) pans the window a further (5, 5).
  // With no room picture, the lines are black on white.
  editor.MousePress(EPathButton::Middle, 0, 0, false, false);
  editor.MouseMove(-5, -5, false);
  editor.Draw(picture);
  EXPECT_EQ(At(picture, 11, 0), 0x000000u);
  EXPECT_EQ(At(picture, 27, 2), 0x000000u);
  EXPECT_EQ(At(picture, 12, 2), 0xFFFFFFu);
  EXPECT_EQ(At(picture, 2, 15), 0x000000u);
  EXPECT_EQ(At(picture, 2, 16), 0xFFFFFFu);
  EXPECT_EQ(At(picture, 11, 15), 0xFFFFFFu) << "where the lines cross, inverted twice";
}

TEST_F(PathDrawTest, CoordinatesRoundHalfToEvenAfterTheOffset) {
  Path().ClearPoints();
  SetPoints({{20.5, 21.5}});
  // The point lies inside the view, so the window stays at the origin and the marker centres on
  // the rounded point: 20.5 gives 20 and 21.5 gives 22.
  CPathEditor editor = Open(QSize(64, 48));
  editor.SetShowGrid(false);
  QImage picture;
  editor.Draw(picture);
  // The marker box of (20, 22) reaches from 16 to 24 and from 18 to 26.
  EXPECT_EQ(At(picture, 16, 22), 0x000000u);
  EXPECT_EQ(At(picture, 15, 22), 0xFFFFFFu);
  EXPECT_EQ(At(picture, 20, 18), 0x000000u);
  EXPECT_EQ(At(picture, 20, 17), 0xFFFFFFu);
}

// CurvePositions samples the path in round(length / 4) equal steps of GetPosition's parameter,
// from 0 to 1 inclusive, and each sample must equal GetPosition's result exactly; the repeated
// (10, 10) makes a zero-length segment.
TEST_F(PathEditorTest, CurvePositionsFollowGetPositionInOneWalk) {
  Path().SetKind(CPath::kSmooth);
  SetPoints({{0, 0}, {120, 10}, {130, 200}, {-40, 90}, {10, 10}, {10, 10}, {300, 300}});
  const std::vector<QPointF> positions = CPathEditor::CurvePositions(Path());
  const auto steps = static_cast<std::size_t>(platform::Round(Path().PathLength() / 4));
  ASSERT_EQ(positions.size(), steps + 1);
  for (std::size_t k = 0; k <= steps; ++k) {
    double x = 0, y = 0, sp = 0;
    Path().GetPosition(static_cast<double>(k) / static_cast<double>(steps), x, y, sp);
    ASSERT_EQ(positions[k].x(), x) << k;
    ASSERT_EQ(positions[k].y(), y) << k;
  }
  CPath tiny;
  tiny.AddPoint(0, 0, 100);
  tiny.AddPoint(1, 0, 100);
  // Rounding gives zero steps here, and then there are no positions at all, not even a lone start
  // point.
  EXPECT_TRUE(CPathEditor::CurvePositions(tiny).empty()) << "length 2 rounds to no step";
}

TEST_F(PathEditorTest, AHugePathDrawsWithBoundedSteps) {
  // 20,480 points zigzagging a million pixels wide (doubled by appending, one rebuild each),
  // smoothed into some 300,000 polyline points.
  for (int i = 0; i < 160; ++i) {
    Path().AddPoint((i % 2) * 1.0e6, i * 1000.0, 100);
  }
  for (int i = 0; i < 7; ++i) {
    Path().Append(Path());
  }
  Path().SetKind(CPath::kSmooth);
  const std::vector<QPointF> positions = CPathEditor::CurvePositions(Path());
  // However long the path, sampling stops at kMaxCurveSteps steps, so there are kMaxCurveSteps + 1
  // positions.
  EXPECT_EQ(positions.size(), std::size_t{CPathEditor::kMaxCurveSteps} + 1);
  CPathEditor editor = Open(QSize(320, 240));
  QImage picture;
  editor.Draw(picture);
  EXPECT_EQ(picture.size(), QSize(320, 240));
}

// The third case is finite, but its points lie 2e308 apart, more than the largest double. In every
// case CurvePositions returns nothing and the drawn view has no yellow pixel.
TEST_F(PathEditorTest, PointsThatAreNotFiniteDrawNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<std::vector<RPoint>> cases = {
      {{nan, 10}, {40, 10}},
      {{10, 10}, {inf, 10}},
      {{10, 10}, {-1e308, 20}, {1e308, 30}},
  };
  for (const auto& points : cases) {
    Path().ClearPoints();
    SetPoints(points);
    EXPECT_TRUE(CPathEditor::CurvePositions(Path()).empty());
    CPathEditor editor = Open(QSize(64, 48));
    editor.SetShowGrid(false);
    editor.CenterView();
    editor.OpenView();
    QImage picture;
    editor.Draw(picture);
    int yellow = 0;
    for (int y = 0; y < 48; ++y) {
      for (int x = 0; x < 64; ++x) {
        yellow += (picture.pixel(x, y) & 0xFFFFFF) == 0xFFFF00 ? 1 : 0;
      }
    }
    EXPECT_EQ(yellow, 0) << points.size();
    // The pointer still works out room positions without overflow.
    editor.MousePress(EPathButton::Left, 5, 5, false, false);
  }
}

TEST_F(PathEditorTest, FarAwayPointsAreCutToTheViewNotDrawnAtTheirSize) {
  SetPoints({{-5.0e8, 20}, {5.0e8, 20}});
  Path().SetClosed(false);
  CPathEditor editor = Open(QSize(64, 48));
  editor.SetShowGrid(false);
  editor.MousePress(EPathButton::Middle, 0, 0, false, false);
  editor.MouseMove(0, 0, false);
  QImage picture;
  editor.Draw(picture);
  // Both ends lie far beyond the view, yet the segment must still be drawn across it, so yellow
  // reaches both edges of row 20.
  EXPECT_EQ(picture.pixel(0, 20) & 0xFFFFFF, 0xFFFF00u);
  EXPECT_EQ(picture.pixel(63, 20) & 0xFFFFFF, 0xFFFF00u);
}

}  // namespace
}  // namespace editors
