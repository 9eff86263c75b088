/*
 * Tests CRoomEditor and its free helpers SnapPoint and ZoomStep on a small project that the
 * fixture builds: one room, two objects and one tile set. Input goes through Press, Move and
 * Release with RRoomPointer values made by At, and through Run commands, menus and layer calls.
 * Prompts are answered by the RecordingUi, and preferences are read when Open builds a new editor.
 * The checks cover room contents, undo, status and tooltip texts, and pictures, which must match
 * CRoom::Draw pixel for pixel.
 */
#include "editors/Room_Editor.h"

#include "behaviour/Behaviour_Records.h"
#include "behaviour/Object_Class.h"
#include "imaging/Bitmap32_Class.h"
#include "model/Background_Class.h"
#include "model/Sprite_Class.h"
#include "platform/Platform_CodeEdit.h"
#include "platform/Platform_Preferences.h"
#include "platform/Platform_RecordingUi.h"

#include <gtest/gtest.h>

#include <random>

namespace editors {
namespace {

using Button = RRoomPointer::Button;

// Listed as the fixture's first base, so RegisterRecordClasses runs before the test base and
// before every member, including the editor, is built.
struct Registered {
  Registered() { behaviour::RegisterRecordClasses(); }
};

// A project with one room of 640 x 480 (grid 16 x 16), an object "ball" with a 16 x 16 sprite
// whose origin is (0, 0), an object "wall" without sprite, and a 64 x 32 tile set of 16 x 16
// tiles.
struct RoomEditorTest : Registered, ::testing::Test {
  // Declared before scoped, so the recorder outlives the ScopedUi that installs it.
  platform::RecordingUi ui;
  platform::ScopedUi scoped{ui};
  // Tests change these and call Open again, so that a new editor reads them.
  platform::Preferences prefs;
  model::CProject project;
  int ball = -1;
  int wall = -1;
  int tiles = -1;
  // Held by pointer so that Open can replace it with an editor built from the room and preferences
  // as they are then.
  std::unique_ptr<CRoomEditor> editor;

  // The sprite is 16 by 16 opaque red and goes to ball, while wall gets none; the background is a
  // 64 by 32 tile set. The room is added last and given 16 by 16 snaps before Open, so the first
  // editor sees the whole project.
  RoomEditorTest() {
    const int sprite = project.sprites.Add();
    project.sprites.GetAs<model::CSprite>(sprite)->AddBitmap(
        imaging::TBitmap32(16, 16, imaging::MakeColor32(255, 0, 0, 255)));
    ball = project.objects.Add();
    project.objects.SetName(ball, QStringLiteral("ball"));
    project.objects.GetAs<behaviour::CObject>(ball)->o_spriteindex = sprite;
    wall = project.objects.Add();
    project.objects.SetName(wall, QStringLiteral("wall"));
    tiles = project.backgrounds.Add();
    auto* set = project.backgrounds.GetAs<model::CBackground>(tiles);
    set->i_bitmap = imaging::TBitmap32(64, 32, imaging::MakeColor32(0, 128, 0, 255));
    set->i_istileset = true;
    project.rooms.Add();
    Room().r_hsnap = 16;
    Room().r_vsnap = 16;
    Open();
  }

  void Open() {
    editor = std::make_unique<CRoomEditor>(project, 0, prefs);
    editor->SetCurrentObject(ball);
    editor->SetViewSize(QSize(640, 480));
  }

  model::CRoom& Room() { return *project.rooms.GetAs<model::CRoom>(0); }

  // The keys string holds 's', 'a' and 'c' for Shift, Alt and Ctrl, in any order.
  static RRoomPointer At(int x, int y, Button button = Button::Left, const char* keys = "") {
    const QString held = QString::fromLatin1(keys);
    return {QPoint(x, y), button, held.contains('s'), held.contains('a'), held.contains('c')};
  }
  void Click(int x, int y, Button button = Button::Left, const char* keys = "") {
    editor->Press(At(x, y, button, keys));
    editor->Release(At(x, y, button, keys));
  }
  // Press at the first point, move through the others, release at the last.
  void Drag(const std::vector<QPoint>& points, Button button, const char* keys) {
    // The first Move repeats the press position, so a tool that acts on moves also sees where the
    // drag began.
    editor->Press(At(points.front().x(), points.front().y(), button, keys));
    for (const QPoint& p : points) {
      editor->Move(At(p.x(), p.y(), button, keys));
    }
    editor->Release(At(points.back().x(), points.back().y(), button, keys));
  }
  // Instances in list order; each new one is appended, so the last entry is the one on top.
  std::vector<QPoint> Positions() {
    std::vector<QPoint> at;
    for (const model::RInstance& inst : Room().r_instance) {
      at.emplace_back(inst.x, inst.y);
    }
    return at;
  }
};

// Rectangular snapping truncates toward zero, so -5 gives 0 and -17 gives -16. Snaps of 0 or below
// count as 1, and large ones are used as 999: 5000 / 999 = 5.005 truncates to 5, and 5 * 999 =
// 4995.
TEST(RoomSnapping, RectangularAndIsometricGrids) {
  struct Case {
    QPoint at;
    int hsnap;
    int vsnap;
    bool isometric;
    QPoint expected;
  };
  const Case cases[] = {
      {{-5, 3}, 16, 16, false, {0, 0}},  // truncation toward zero
      {{-17, -33}, 16, 16, false, {-16, -32}},
      {{31, 47}, 16, 16, false, {16, 32}},
      {{1, 1}, 32, 16, true, {-16, -8}},
      {{16, 8}, 32, 16, true, {0, 0}},
      {{30, 2}, 32, 16, true, {16, -8}},
      {{16, 15}, 32, 16, true, {0, 0}},
      // Snaps read from a file may be 0 or negative: they count as 1.
      {{7, -9}, 0, -4, false, {7, -9}},
      {{5000, 5000}, 100000, 100000, false, {4995, 4995}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SnapPoint(c.at, c.hsnap, c.vsnap, c.isometric), c.expected)
        << c.at.x() << "," << c.at.y() << " on " << c.hsnap << "x" << c.vsnap;
  }
}

// Zooming in multiplies by 1.25, and zooming out from 1.0 gives 0.8; a step that lands next to 1,
// such as 1.25 out or 0.8 in, gives exactly 1. The result stays between 0.05 and 32, so 40 steps
// in stop at 32 and 80 steps out stop at 0.05.
TEST(RoomZoom, StepsLandOnOneAndStayInRange) {
  EXPECT_FLOAT_EQ(ZoomStep(1.0F, true), 1.25F);
  EXPECT_FLOAT_EQ(ZoomStep(1.25F, true), 1.5625F);
  EXPECT_EQ(ZoomStep(1.25F, false), 1.0F);
  EXPECT_EQ(ZoomStep(0.8F, true), 1.0F);
  EXPECT_FLOAT_EQ(ZoomStep(1.0F, false), 0.8F);
  float zoom = 1.0F;
  for (int i = 0; i < 40; ++i) {
    zoom = ZoomStep(zoom, true);
  }
  EXPECT_EQ(zoom, 32.0F);
  for (int i = 0; i < 80; ++i) {
    zoom = ZoomStep(zoom, false);
  }
  EXPECT_FLOAT_EQ(zoom, 0.05F);
}

// A 4000 by 4000 room leaves space to scroll, so the offset (300, 200) is kept. After zooming in
// at (100, 50), the same room point stays under that pointer position; ZoomReset then gives zoom 1
// and offset (0, 0).
TEST_F(RoomEditorTest, ZoomKeepsThePointUnderThePointerAndResetReturnsToOne) {
  Room().r_width = 4000;
  Room().r_height = 4000;
  editor->SetOffset(QPoint(300, 200));
  const QPoint before = editor->RoomPoint(QPoint(100, 50));
  editor->ZoomAround(QPoint(100, 50), true);
  EXPECT_FLOAT_EQ(editor->Zoom(), 1.25F);
  EXPECT_EQ(editor->RoomPoint(QPoint(100, 50)), before);
  editor->Run(ERoomCommand::ZoomOut);
  editor->Run(ERoomCommand::ZoomOut);
  editor->Run(ERoomCommand::ZoomOut);
  editor->Run(ERoomCommand::ZoomReset);
  EXPECT_EQ(editor->Zoom(), 1.0F);
  EXPECT_EQ(editor->Offset(), QPoint(0, 0));
}

// (23, 40) and (20, 33) both snap to (16, 32); the second instance is added at the same place
// rather than replacing the first, and Alt places the third unsnapped.
TEST_F(RoomEditorTest, LeftClicksAddSnappedInstancesOnTopOfEachOther) {
  Click(23, 40);
  Click(20, 33);
  Click(23, 40, Button::Left, "a");
  EXPECT_EQ(Positions(), (std::vector<QPoint>{{16, 32}, {16, 32}, {23, 40}}));
  EXPECT_TRUE(editor->IsChanged());
  EXPECT_TRUE(project.rooms.Changed());
  // Identifiers come from the project's counter.
  EXPECT_EQ(Room().r_instance[2].id, project.lastInstanceId);
}

// Here the old instance stays while the button is held and is replaced at release; with Shift it
// is removed at the press, so the one left has a new id.
TEST_F(RoomEditorTest, DeleteUnderlyingReplacesAtPressWithShiftElseAtRelease) {
  Click(20, 20);
  editor->SetDeleteUnderlying(false, true);
  editor->Press(At(20, 20));
  EXPECT_EQ(Room().Number(), 2) << "the old one stays while the button is held";
  editor->Release(At(20, 20));
  ASSERT_EQ(Room().Number(), 1);
  const int id = Room().r_instance[0].id;
  editor->Press(At(20, 20, Button::Left, "s"));
  ASSERT_EQ(Room().Number(), 1) << "with Shift it goes at once";
  EXPECT_NE(Room().r_instance[0].id, id);
  editor->Release(At(20, 20, Button::Left, "s"));
  // A locked instance stays under the new one.
  Room().r_instance[0].locked = true;
  Click(20, 20);
  EXPECT_EQ(Room().Number(), 2);
}

TEST_F(RoomEditorTest, ShiftDraggingAddsOneInstancePerGridPosition) {
  // The press and the first move at (1, 1) add (0, 0) once, and (2, 3) and (10, 10) lie in the
  // same cell; (17, 2) and (20, 5) add (16, 0), (33, 2) adds (32, 0) and (30, 30) adds (16, 16).
  Drag({{1, 1}, {2, 3}, {10, 10}, {17, 2}, {20, 5}, {33, 2}, {30, 30}}, Button::Left, "s");
  EXPECT_EQ(Positions(), (std::vector<QPoint>{{0, 0}, {16, 0}, {32, 0}, {16, 16}}));
}

// Ctrl grabs the instance under the pointer. Without Alt, its final position is snapped, so (70,
// 75) gives (64, 64) wherever it was grabbed. With Alt it follows the pointer less the grab
// offset: grabbed at (66, 66), 2 right of and 2 below (64, 64), it ends at (68, 69).
TEST_F(RoomEditorTest, CtrlDraggingMovesInGridStepsOrSmoothlyWithAlt) {
  Click(40, 40);  // at (32, 32), its box 32..47
  Drag({{45, 45}, {52, 47}, {70, 75}}, Button::Left, "c");
  EXPECT_EQ(Positions(), (std::vector<QPoint>{{64, 64}})) << "aligned to the grid, not the grab";
  Drag({{66, 66}, {70, 71}}, Button::Left, "ca");
  EXPECT_EQ(Positions(), (std::vector<QPoint>{{68, 69}})) << "the grab offset is kept";
  // A locked instance is not grabbed.
  Room().r_instance[0].locked = true;
  Drag({{70, 70}, {200, 200}}, Button::Left, "c");
  EXPECT_EQ(Positions(), (std::vector<QPoint>{{68, 69}}));
}

// Four unsnapped instances lie at (5, 5), the second one locked. Right with Shift removes from the
// top down and stops at the locked one, removing two; right with Ctrl removes only the top one,
// now the locked one, so nothing goes. A plain right press returns the menu for what lies under
// the pointer, or None.
TEST_F(RoomEditorTest, RightButtonDeletesMenusAndStopsAtLockedInstances) {
  for (int i = 0; i < 4; ++i) {
    Click(5, 5, Button::Left, "a");
  }
  Room().r_instance[1].locked = true;
  Click(5, 5, Button::Right, "s");
  ASSERT_EQ(Room().Number(), 2) << "from the top down to the locked one";
  EXPECT_TRUE(Room().r_instance[1].locked);
  Click(5, 5, Button::Right, "c");
  EXPECT_EQ(Room().Number(), 2) << "the top one is locked";
  EXPECT_EQ(editor->Press(At(5, 5, Button::Right)), ERoomMenu::Object);
  editor->Release(At(5, 5, Button::Right));
  EXPECT_EQ(editor->Press(At(300, 300, Button::Right)), ERoomMenu::None);
  editor->Release(At(300, 300, Button::Right));
}

// After the delete, Undo brings back both instances and a second Undo goes back to one; the
// contents change in place, so the project's CRoom stays the same object.
TEST_F(RoomEditorTest, UndoSwapsTheRoomContentsAndASecondUndoRedoes) {
  model::CRoom* const live = &Room();
  Click(20, 20);
  Click(40, 40);
  const std::vector<QPoint> two = Positions();
  Click(20, 20, Button::Right, "c");  // one delete without a menu: it keeps an undo copy too
  ASSERT_EQ(Room().Number(), 1);
  editor->Run(ERoomCommand::Undo);
  EXPECT_EQ(Positions(), two);
  editor->Run(ERoomCommand::Undo);
  EXPECT_EQ(Room().Number(), 1);
  EXPECT_EQ(&Room(), live) << "the project's record stays the same object";
}

TEST_F(RoomEditorTest, EveryToolBarChangeOfInstancesCanBeUndone) {
  Click(100, 20);
  Click(20, 100);
  const std::vector<QPoint> before = Positions();
  // Shift reads the numbers (10, -5) and Clear reads the Yes; SortByY and LockAll ask nothing.
  // Each pass runs three Undos after its command, going back, forward and back again, so every
  // pass starts from the two unlocked instances.
  ui.ReplyNumbers(std::vector<int>{10, -5}).ReplyYesNo(true);
  for (const ERoomCommand command :
       {ERoomCommand::Shift, ERoomCommand::SortByY, ERoomCommand::LockAll, ERoomCommand::Clear}) {
    editor->Run(command);
    editor->Run(ERoomCommand::Undo);
    EXPECT_EQ(Positions(), before) << static_cast<int>(command);
    EXPECT_FALSE(Room().r_instance[0].locked);
    editor->Run(ERoomCommand::Undo);
    editor->Run(ERoomCommand::Undo);
  }
  EXPECT_EQ(ui.Questions(),
            QStringList{QStringLiteral("Are you sure you want to delete all object instances?")});
  EXPECT_EQ(ui.History().front().text, QStringLiteral("Shifting all instances"));
  EXPECT_TRUE(ui.Unexpected().isEmpty());
}

// While the instance is locked, Delete does nothing and only Edit Object, Locked and Creation Code
// are enabled. Snapping (-3, 700) truncates toward zero, giving 0 and 43 * 16 = 688. EditObject
// hands the instance's object index to the opener. In simple mode the fresh editor lists seven
// entries for the instance at (0, 688), found under (0, 690).
TEST_F(RoomEditorTest, MenusOfLockedInstancesOfferOnlyLockEditAndCode) {
  Click(5, 5);
  Room().r_instance[0].locked = true;
  ASSERT_EQ(editor->Press(At(5, 5, Button::Right)), ERoomMenu::Object);
  editor->Release(At(5, 5, Button::Right));
  QStringList enabled;
  for (const RRoomMenuEntry& entry : editor->MenuEntries(ERoomMenu::Object)) {
    if (entry.enabled) {
      enabled << entry.caption;
    }
  }
  EXPECT_EQ(enabled, (QStringList{QStringLiteral("Edit Object"), QStringLiteral("Locked"),
                                  QStringLiteral("Creation Code...")}));
  editor->RunMenu(ERoomMenu::Object, ERoomMenuItem::Delete);
  EXPECT_EQ(Room().Number(), 1);
  editor->RunMenu(ERoomMenu::Object, ERoomMenuItem::Locked);
  EXPECT_FALSE(Room().r_instance[0].locked);
  ui.ReplyNumbers(std::vector<int>{-3, 700});
  editor->RunMenu(ERoomMenu::Object, ERoomMenuItem::ChangePosition);
  EXPECT_EQ(Positions(), (std::vector<QPoint>{{-3, 700}}));
  editor->RunMenu(ERoomMenu::Object, ERoomMenuItem::SnapToGrid);
  EXPECT_EQ(Positions(), (std::vector<QPoint>{{0, 688}}));
  int opened = -1;
  editor->SetObjectOpener([&opened](int object) { opened = object; });
  editor->RunMenu(ERoomMenu::Object, ERoomMenuItem::EditObject);
  EXPECT_EQ(opened, ball);
  // In simple mode the menu has no Locked and no creation code.
  prefs.Advanced = false;
  Open();
  editor->Press(At(0, 690, Button::Right));
  EXPECT_EQ(editor->MenuEntries(ERoomMenu::Object).size(), 7u);
}

// The hook captures asked and answer by reference and returns a result on every call; the reply is
// stored without its leading and trailing blanks and line ends. Storing takes an undo copy first,
// so Undo empties the code and a second Undo puts it back; the same text given again stores
// nothing, so the next Undo still returns to the empty code.
TEST_F(RoomEditorTest, InstanceCodeIsStoredTrimmedOnlyWhenItDiffers) {
  std::vector<platform::RCodeRequest> asked;
  QString answer = QStringLiteral("  x = 1;\r\n ");
  platform::SetCodeEditor([&](const platform::RCodeRequest& request) {
    asked.push_back(request);
    return std::optional<platform::RCodeResult>(platform::RCodeResult{answer});
  });
  Click(5, 5);
  editor->Press(At(5, 5, Button::Right));
  editor->RunMenu(ERoomMenu::Object, ERoomMenuItem::CreationCode);
  EXPECT_EQ(Room().r_instance[0].code, QStringLiteral("x = 1;"));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].caption, QStringLiteral("Instance Creation Code for Instance of ball"));
  editor->Run(ERoomCommand::Undo);
  EXPECT_EQ(Room().r_instance[0].code, QString()) << "an undo copy came first";
  editor->Run(ERoomCommand::Undo);
  answer = QStringLiteral("x = 1;");
  editor->RunMenu(ERoomMenu::Object, ERoomMenuItem::CreationCode);
  editor->Run(ERoomCommand::Undo);
  EXPECT_EQ(Room().r_instance[0].code, QString()) << "an equal text took no new undo copy";
  // Passes an empty hook, so nothing refers to this test's captured locals afterwards.
  platform::SetCodeEditor({});
  EXPECT_EQ(editor->Status(QPoint(5, 5), true).element.toStdString(),
            " object: ball id: " + std::to_string(Room().r_instance[0].id));
}

// The second argument of Status chooses the raw position over the snapped one: (12, 13) shows as
// (0, 0) snapped and as itself raw. The tooltip shows the instance's code cut to 256 characters,
// and where nothing lies the status shows a hint instead.
TEST_F(RoomEditorTest, StatusAndTooltipArePlainTexts) {
  Click(5, 5, Button::Left, "a");
  Room().r_instance[0].code = QStringLiteral("if a<b {}") + QString(300, QLatin1Char('x'));
  Room().r_instance[0].locked = true;
  const CRoomEditor::RStatus status = editor->Status(QPoint(12, 13), false);
  EXPECT_EQ(status.position, QStringLiteral(" x: 0 y: 0"));
  EXPECT_EQ(
      status.element,
      QStringLiteral(" object: ball id: %1    has code    (locked)").arg(Room().r_instance[0].id));
  EXPECT_EQ(editor->Status(QPoint(12, 13), true).position, QStringLiteral(" x: 12 y: 13"));
  EXPECT_EQ(editor->Tooltip(QPoint(12, 13)).size(), 256);
  EXPECT_TRUE(editor->Tooltip(QPoint(12, 13)).startsWith(QStringLiteral("if a<b")));
  EXPECT_EQ(editor->Status(QPoint(300, 300), false).element,
            QStringLiteral("Press C to highlight objects with creation code"));
  // An instance of a deleted object is not there for the editor.
  project.objects.Delete(ball);
  // After the object is deleted and the editor is activated again, its instance gives no tooltip
  // and the current object becomes -1.
  editor->Activated();
  EXPECT_EQ(editor->Tooltip(QPoint(12, 13)), QString());
  EXPECT_EQ(editor->CurrentObject(), -1);
}

TEST_F(RoomEditorTest, TileLayersStayDistinctAndFallBackToTheDefault) {
  // The list starts with the default depth 1000000 and is kept in descending order; an added layer
  // becomes current, so the tile clicked next takes depth 2000000.
  EXPECT_EQ(editor->Layers(), (std::vector<int>{1000000}));
  ui.ReplyNumbers(std::vector<int>{50}).ReplyNumbers(std::vector<int>{2000000});
  editor->AddLayer();
  editor->AddLayer();
  EXPECT_EQ(editor->Layers(), (std::vector<int>{2000000, 1000000, 50}));
  EXPECT_EQ(editor->CurrentLayer(), 2000000);
  editor->SetPage(ERoomPage::Tiles);
  editor->SetCurrentTileSet(tiles);
  Click(20, 20);
  ASSERT_EQ(Room().TileNumber(), 1);
  EXPECT_EQ(Room().r_tile[0].depth, 2000000);
  // Changing to a listed depth merges the two layers.
  ui.ReplyNumbers(std::vector<int>{50});
  editor->ChangeLayer();
  EXPECT_EQ(editor->Layers(), (std::vector<int>{1000000, 50}));
  EXPECT_EQ(Room().r_tile[0].depth, 50);
  // Three Yes replies are queued for the three DeleteLayer calls below; the first removes the
  // current layer 50 together with its tile.
  ui.ReplyYesNo(true).ReplyYesNo(true).ReplyYesNo(true);
  editor->DeleteLayer();
  EXPECT_EQ(Room().TileNumber(), 0);
  EXPECT_EQ(editor->Layers(), (std::vector<int>{1000000}));
  editor->Run(ERoomCommand::Undo);
  EXPECT_EQ(Room().TileNumber(), 1) << "deleting a layer takes an undo copy";
  EXPECT_EQ(editor->Layers(), (std::vector<int>{1000000, 50}));
  // Deleting 1000000 from {1000000, 50} makes 50 current, and deleting the last layer brings the
  // default 1000000 back into the list.
  editor->SetCurrentLayer(1000000);
  editor->DeleteLayer();
  EXPECT_EQ(editor->Layers(), (std::vector<int>{50})) << "the one at the same place, or the last";
  EXPECT_EQ(editor->CurrentLayer(), 50);
  editor->DeleteLayer();
  EXPECT_EQ(editor->Layers(), (std::vector<int>{1000000})) << "the last layer comes back";
}

// With a horizontal offset of 2 and a separation of 2, cells are 18 wide from x 2: x 40 gives (40
// - 2) / 18 = 2, so x 38, and y 20 gives row 1, so y 16. Alt picks pixels from press to move
// inclusive, so (5, 5) to (9, 7) is 5 by 3. Shift steps by the tile size alone: (20 - 2) / 16 = 1
// and (40 - 2) / 16 = 2 span x 18 to 50.
TEST_F(RoomEditorTest, TilesArePickedFromTheSetAndPlacedOnTheCurrentLayer) {
  auto* set = project.backgrounds.GetAs<model::CBackground>(tiles);
  set->i_tilexoff = 2;
  set->i_tilehsep = 2;
  editor->SetPage(ERoomPage::Tiles);
  editor->SetCurrentTileSet(tiles);
  EXPECT_EQ(editor->TileRegion(), QRect(2, 0, 16, 16));
  editor->PressTileSet(QPoint(40, 20), false, false, false);
  EXPECT_EQ(editor->TileRegion(), QRect(38, 16, 16, 16)) << "cells of 18 from x = 2";
  editor->PressTileSet(QPoint(5, 5), false, true, false);
  editor->MoveTileSet(QPoint(9, 7));
  EXPECT_EQ(editor->TileRegion(), QRect(5, 5, 5, 3)) << "Alt chooses by pixel";
  editor->PressTileSet(QPoint(20, 3), true, false, false);
  editor->MoveTileSet(QPoint(40, 3));
  EXPECT_EQ(editor->TileRegion(), QRect(18, 0, 32, 16)) << "Shift: tile size from the offsets";
  // The tile lands at the snapped cell (0, 0), with the picked region as its source.
  Click(8, 8);
  ASSERT_EQ(Room().TileNumber(), 1);
  const model::RTile& tile = Room().r_tile[0];
  EXPECT_EQ(QRect(tile.xo, tile.yo, tile.w, tile.h), QRect(18, 0, 32, 16));
  EXPECT_EQ(QPoint(tile.x, tile.y), QPoint(0, 0));
  EXPECT_TRUE(editor->Status(QPoint(8, 8), false).element.startsWith(QStringLiteral(" tileset: ")));
  // Delete underlying is on for tiles at first: the new tile replaces the one under it at release.
  Click(8, 8, Button::Left, "a");
  ASSERT_EQ(Room().TileNumber(), 1);
  // Right press deletes the top tile of the layer; with Ctrl it opens the tile menu.
  EXPECT_EQ(editor->Press(At(9, 9, Button::Right, "c")), ERoomMenu::Tile);
  editor->Release(At(9, 9, Button::Right, "c"));
  Click(9, 9, Button::Right);
  EXPECT_EQ(Room().TileNumber(), 0);
  // A plain background is one tile of its full size.
  set->i_istileset = false;
  editor->SetCurrentTileSet(tiles);
  EXPECT_EQ(editor->TileRegion(), QRect(0, 0, 64, 32));
}

TEST_F(RoomEditorTest, ClosingOffersToRemoveWhatLiesOutsideTheRoom) {
  Click(20, 20);
  editor->Press(At(20, 20, Button::Right));
  // The instance is moved to (5000, 5000), outside the 640 by 480 room; Closing(true) asks, and on
  // Yes removes it.
  ui.ReplyNumbers(std::vector<int>{5000, 5000}).ReplyYesNo(true);
  editor->RunMenu(ERoomMenu::Object, ERoomMenuItem::ChangePosition);
  editor->Closing(true);
  EXPECT_EQ(Room().Number(), 0);
  EXPECT_EQ(ui.Questions().back(),
            QStringLiteral("There are instances or tiles outside the room. Should I remove them? "
                           "(You can switch this test off in the Preferences.)"));
  // Discarded changes, or the preference off: no question.
  const int asked = static_cast<int>(ui.Questions().size());
  // Added straight to the room, bypassing the editor, so that something lies outside again for the
  // checks below.
  Room().Add(9000, 0, ball, project.lastInstanceId, model::CProjectRoomLookup(project));
  editor->Closing(false);
  prefs.RemoveOutside = false;
  editor->Closing(true);
  EXPECT_EQ(ui.Questions().size(), asked);
  // No gives back the room as it was at opening, and its name.
  project.rooms.SetName(0, QStringLiteral("renamed"));
  // Restore brings back the room as it was at opening, empty, and the name it had then.
  editor->Restore();
  EXPECT_EQ(Room().Number(), 0);
  EXPECT_EQ(project.rooms.NameOf(0), QStringLiteral("room0"));
}

// Remember stores the settings in the room when the preference is on; the page and offset are then
// overwritten by hand. The reopened editor still shows views, opens on the Views page and keeps
// the offset within the room, and it reports the maximised flag given to Remember; with the
// preference off, nothing comes back.
TEST_F(RoomEditorTest, RememberedSettingsComeBackClamped) {
  prefs.RememberRoomSettings = true;
  editor->Run(ERoomCommand::ShowViews);
  editor->SetPage(ERoomPage::Views);
  editor->Remember(QSize(800, 600), true);
  EXPECT_TRUE(Room().r_vorzelsettings.isset);
  Room().r_vorzelsettings.page = 99;
  Room().r_vorzelsettings.xoffset = 1 << 30;
  Open();
  EXPECT_TRUE(editor->Show().views);
  EXPECT_EQ(editor->Page(), ERoomPage::Views);
  EXPECT_EQ(editor->Offset(), QPoint(0, 0)) << "a 640 x 480 room in a 640 x 480 view";
  ASSERT_TRUE(editor->RestoredSettings());
  EXPECT_TRUE(editor->RestoredSettings()->maximised);
  prefs.RememberRoomSettings = false;
  Open();
  EXPECT_FALSE(editor->Show().views);
}

// The middle button scrolls against the pointer's travel, so (300, 300) to (250, 200) scrolls by
// (50, 100). After FocusLost, moves do not scroll. With Space held, the left button scrolls the
// same way: (100, 100) to (90, 80) adds (10, 20).
TEST_F(RoomEditorTest, ScrollingFollowsThePointerAndStopsWhenTheFocusGoes) {
  Room().r_width = 3000;
  Room().r_height = 3000;
  editor->Press(At(300, 300, Button::Middle));
  editor->Move(At(250, 200, Button::Middle));
  EXPECT_EQ(editor->Offset(), QPoint(50, 100));
  editor->FocusLost();
  editor->Move(At(0, 0, Button::Middle));
  EXPECT_EQ(editor->Offset(), QPoint(50, 100));
  editor->SetSpaceHeld(true);
  Drag({{100, 100}, {90, 80}}, Button::Left, "");
  EXPECT_EQ(editor->Offset(), QPoint(60, 120));
  EXPECT_EQ(Room().Number(), 0) << "Space and the left button scroll, never add";
}

// The picture through the index is CRoom::Draw's, pixel for pixel, over random rooms.
TEST_F(RoomEditorTest, TheViewEqualsTheRoomsOwnDrawing) {
  // A fixed seed makes every run draw the same rooms.
  std::mt19937 random(5);
  const int other = project.objects.Add();
  // The second object shares sprite 0, now half transparent with x origin 3, at depth -10, so
  // instances of both objects interleave with tiles on depths -10, 0 and 10.
  project.objects.GetAs<behaviour::CObject>(other)->o_spriteindex = 0;
  project.objects.GetAs<behaviour::CObject>(other)->o_depth = -10;
  auto* sprite = project.sprites.GetAs<model::CSprite>(0);
  sprite->i_bitmap[0] = imaging::TBitmap32(16, 16, imaging::MakeColor32(255, 0, 0, 128));
  sprite->i_xorig = 3;
  const model::CProjectRoomLookup lookup(project);
  for (int round = 0; round < 6; ++round) {
    Room().r_instance.clear();
    Room().r_tile.clear();
    for (int i = 0; i < 200; ++i) {
      Room().Add(static_cast<int>(random() % 700) - 30, static_cast<int>(random() % 500) - 30,
                 random() % 2 == 0 ? ball : other, project.lastInstanceId, lookup);
      model::RTile tile;
      tile.x = static_cast<int>(random() % 700) - 30;
      tile.y = static_cast<int>(random() % 500) - 30;
      tile.index = tiles;
      tile.xo = static_cast<int>(random() % 48);
      tile.w = 16;
      tile.h = 16;
      tile.depth = static_cast<int>(random() % 3) * 10 - 10;
      Room().AddTile(tile, project.lastTileId);
    }
    Open();
    editor->Run(ERoomCommand::Grid);          // off
    editor->Run(ERoomCommand::ShowNoSprite);  // off: CRoom::Draw leaves them out
    // Odd rounds zoom out once, to 0.8, so scaled drawing is compared as well.
    const float zoom = round % 2 == 0 ? 1.0F : 0.8F;
    if (zoom != 1.0F) {
      editor->ZoomAround(QPoint(0, 0), false);
    }
    editor->SetViewSize(QSize(400, 300));
    editor->SetOffset(QPoint(static_cast<int>(random() % 200), static_cast<int>(random() % 150)));
    QImage shown;
    editor->Draw(shown);
    // The expected picture is the transparency backdrop with CRoom::Draw over it, at the editor's
    // offset and zoom, using the drawing preferences the editor was given.
    QImage expected =
        imaging::TransparencyBackdropImage(400, 300).convertToFormat(QImage::Format_ARGB32);
    const model::RRoomDrawContext context{lookup, project.sprites, project.backgrounds,
                                          prefs.FillRoomWithBackground,
                                          prefs.RoomBackgroundFullColourDefault};
    Room().Draw(expected, editor->Offset().x(), editor->Offset().y(), editor->Zoom(), context);
    ASSERT_EQ(shown, expected) << "round " << round;
  }
}

TEST_F(RoomEditorTest, TheMiniMapShowsEveryInstanceAndOutlinesTheView) {
  // A 1280 by 960 room fits 160 by 160 at one eighth, which gives 160 by 120. The instance at
  // (600, 400) maps to (75, 50), and the 640 by 480 view at the origin is outlined, inverted over
  // the black room, two pixels wide from x 0.
  Room().r_width = 1280;
  Room().r_height = 960;
  Room().r_showcolor = true;
  Room().r_color = 0;
  editor->SetCurrentObject(wall);  // no sprite: its picture stands in, whatever the switches
  editor->Run(ERoomCommand::ShowNoSprite);
  Click(600, 400, Button::Left, "a");
  const QImage map = editor->Minimap(QSize(160, 160));
  ASSERT_EQ(map.size(), QSize(160, 120));
  EXPECT_NE(map.pixel(76, 51), qRgb(0, 0, 0)) << "the instance at (600, 400), an eighth";
  EXPECT_EQ(map.pixel(40, 100), qRgb(0, 0, 0));
  EXPECT_EQ(map.pixel(0, 30), qRgb(255, 255, 255)) << "the view's outline, inverted";
  EXPECT_EQ(map.pixel(1, 30), qRgb(255, 255, 255)) << "two pixels wide";
  EXPECT_EQ(map.pixel(2, 30), qRgb(0, 0, 0));
}

TEST_F(RoomEditorTest, GridAndViewsAreDrawnOverTheRoom) {
  Room().r_showcolor = true;
  Room().r_color = 0;  // black
  QImage plain;
  // The grid is on at opening, so the first Run turns it off and the second turns it back on.
  editor->Run(ERoomCommand::Grid);
  editor->Draw(plain);
  editor->Run(ERoomCommand::Grid);
  QImage grid;
  editor->Draw(grid);
  EXPECT_EQ(plain.pixel(16, 5), qRgb(0, 0, 0));
  EXPECT_EQ(grid.pixel(16, 5), qRgb(255, 255, 255)) << "a white XOR line on black";
  EXPECT_EQ(grid.pixel(17, 5), qRgb(0, 0, 0));
  EXPECT_EQ(grid.pixel(16, 16), qRgb(0, 0, 0)) << "crossings are inverted twice";
  // Zoomed below 8 pixels a cell, no grid at all.
  editor->ZoomAround(QPoint(0, 0), false);
  editor->ZoomAround(QPoint(0, 0), false);
  editor->ZoomAround(QPoint(0, 0), false);
  editor->ZoomAround(QPoint(0, 0), false);
  editor->Draw(grid);
  bool white = false;
  for (int x = 0; x < 200 && !white; ++x) {
    white = grid.pixel(x, 3) == qRgb(255, 255, 255);
  }
  EXPECT_FALSE(white);
  // Views: on the views tab, a black frame 3 wide with a white line 1 wide inside it.
  editor->Run(ERoomCommand::ZoomReset);
  editor->Run(ERoomCommand::Grid);
  // The view's frame at (100, 50) appears only on the views page, white along y 50 at x 150 and
  // down x 100, and black one pixel inside.
  editor->ChangeRoom([](model::CRoom& room) {
    room.r_enableviews = true;
    room.r_view[0].visible = true;
    room.r_view[0].xview = 100;
    room.r_view[0].yview = 50;
  });
  QImage views;
  editor->Draw(views);
  EXPECT_EQ(views.pixel(150, 50), qRgb(0, 0, 0)) << "views show on their tab only";
  editor->SetPage(ERoomPage::Views);
  editor->Draw(views);
  EXPECT_EQ(views.pixel(150, 50), qRgb(255, 255, 255));
  EXPECT_EQ(views.pixel(150, 51), qRgb(0, 0, 0));
  EXPECT_EQ(views.pixel(100, 200), qRgb(255, 255, 255));
}

}  // namespace
}  // namespace editors
