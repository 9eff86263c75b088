/*
 * Drives the room editor form through a fixture project and checks the results with clicks and key
 * presses. The fixture room holds a sprite-bearing object, a tileset background, an enabled view
 * and twelve instances. The tests check that every tab lays out, that canvas clicks and settings
 * fields write into the room, and that closing asks before it rolls back. They also check that
 * remembered window settings are stored and restored, and that shortcuts zoom and toggle the grid.
 * A RecordingUi is made current for each test, so queued answers reply to the form's questions and
 * the asked texts can be compared afterwards. Several tests also save screenshots of the frame or
 * of each page.
 */
#include "editors/ui/Room_Form.h"

#include "behaviour/Behaviour_Records.h"
#include "behaviour/Object_Class.h"
#include "imaging/Bitmap32_Class.h"
#include "model/Background_Class.h"
#include "model/Sprite_Class.h"
#include "model/ui/Resource_Menu.h"
#include "platform/Platform_Preferences.h"
#include "platform/Platform_RecordingUi.h"
#include "support/FormTesting.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace editors {
namespace {

using testing_support::Child;
using testing_support::LaidOutInFull;

// Listed as the first base, ahead of ::testing::Test, so record classes are registered before any
// fixture member, the project included, is constructed.
struct Registered {
  Registered() { behaviour::RegisterRecordClasses(); }
};

// A 1024 x 768 room with a coloured background, a tiled background picture, instances of two
// objects (one without sprite), a few tiles and a view.
struct RoomFormTest : Registered, ::testing::Test {
  platform::RecordingUi ui;
  // Member order matters: ui must exist before scoped takes it, and scoped is destroyed first
  // because members are destroyed in reverse order.
  platform::ScopedUi scoped{ui};
  platform::Preferences prefs;
  model::CProject project;
  testing_support::TEditorArea area;
  // Index of the ball object; it stays -1 until the constructor adds the object.
  int ball = -1;

  RoomFormTest() {
    const int sprite = project.sprites.Add();
    imaging::TBitmap32 picture(32, 32, imaging::kTransparent32);
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        // A filled disc: pixels closer than 15 to (16, 16), since 15 * 15 = 225, become opaque red
        // and the rest stays transparent.
        if ((x - 16) * (x - 16) + (y - 16) * (y - 16) < 225) {
          picture.SetPixel(x, y, imaging::MakeColor32(220, 60, 40, 255));
        }
      }
    }
    project.sprites.GetAs<model::CSprite>(sprite)->AddBitmap(picture);
    ball = project.objects.Add();
    project.objects.SetName(ball, QStringLiteral("ball"));
    project.objects.GetAs<behaviour::CObject>(ball)->o_spriteindex = sprite;
    const int wall = project.objects.Add();
    project.objects.SetName(wall, QStringLiteral("wall"));
    const int back = project.backgrounds.Add();
    imaging::TBitmap32 tiles(64, 64, imaging::MakeColor32(40, 110, 60, 255));
    // A light diagonal, one pixel per row, across the 64 x 64 green tileset.
    for (int i = 0; i < 64; ++i) {
      tiles.SetPixel(i, i, imaging::MakeColor32(250, 250, 160, 255));
    }
    project.backgrounds.GetAs<model::CBackground>(back)->i_bitmap = tiles;
    project.backgrounds.GetAs<model::CBackground>(back)->i_istileset = true;
    project.rooms.Add();
    model::CRoom& room = Room();
    room.r_width = 1024;
    room.r_height = 768;
    room.r_color = 0x503020;
    room.r_background[0].visible = true;
    room.r_background[0].index = back;
    room.r_enableviews = true;
    room.r_view[0].visible = true;
    room.r_view[0].xview = 64;
    room.r_view[0].yview = 64;
    room.r_view[0].wview = 320;
    room.r_view[0].hview = 240;
    const model::CProjectRoomLookup lookup(project);
    // Twelve instances 72 apart across from x 48, on three rows 80 apart from y 96, so i = 4 lands
    // at (336, 176). Every fourth one (i = 3, 7, 11) is a wall and the others are balls.
    for (int i = 0; i < 12; ++i) {
      room.Add(48 + i * 72, 96 + (i % 3) * 80, i % 4 == 3 ? wall : ball, project.lastInstanceId,
               lookup);
    }
    room.r_instance[2].code = QStringLiteral("speed = 4;");
    // Clearing the changed flag after setup lets the tests see that only the editor's own actions
    // mark the room as changed.
    project.rooms.SetChanged(false);
  }

  model::CRoom& Room() { return *project.rooms.GetAs<model::CRoom>(0); }
  // Each test opens one form on room 0, placed in the fixture's editor area.
  TRoomForm& Open() { return area.Open(new TRoomForm(project, 0, prefs)); }
};

TEST_F(RoomFormTest, OpensWithItsTabsAndAddsInstancesWithTheMouse) {
  TRoomForm& form = Open();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Room Properties: room0"));
  EXPECT_TRUE(LaidOutInFull(form));
  QWidget* view = form.Canvas().viewport();
  // A click at viewport (10, 10) adds a thirteenth instance, which the assertions expect at room
  // position (0, 0).
  QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  ASSERT_EQ(Room().Number(), 13);
  EXPECT_EQ(Room().r_instance.back().x, 0);
  EXPECT_EQ(Room().r_instance.back().y, 0);
  EXPECT_TRUE(project.rooms.Changed());
  // The settings' fields write into the room.
  auto* tabs = Child<QTabWidget>(form, "Tabs");
  tabs->setCurrentIndex(static_cast<int>(ERoomPage::Settings));
  auto* width = Child<platform::TNumberField>(form, "Width");
  // Each key press writes through to the room. Typing 2000 sets the width to 2000. Adding 000
  // passes through 20000 and 200000, both stored. The final 2000000 is out of range, so the field
  // shows an error and the room keeps 200000.
  width->clear();
  QTest::keyClicks(width, QStringLiteral("2000"));
  EXPECT_EQ(Room().r_width, 2000);
  QTest::keyClicks(width, QStringLiteral("000"));
  EXPECT_TRUE(width->ShowsError()) << "2000000 is beyond 999999";
  EXPECT_EQ(Room().r_width, 200000) << "the last valid number typed";
  auto* name = Child<QLineEdit>(form, "Name");
  // Typing over the selected name renames the room, and the window title follows at once.
  name->selectAll();
  QTest::keyClicks(name, QStringLiteral("level1"));
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Room Properties: level1"));
  EXPECT_TRUE(LaidOutInFull(form));
  // Every page must lay out fully, and each is saved as a screenshot named by its index.
  for (int page = 0; page < kRoomPages; ++page) {
    tabs->setCurrentIndex(page);
    EXPECT_TRUE(LaidOutInFull(form)) << "page " << page;
    testing_support::SaveScreenshots(*form.parentWidget(),
                                     QStringLiteral("room-editor-page%1").arg(page));
  }
}

TEST_F(RoomFormTest, SimpleModeHidesTilesViewsAndTheAdvancedFields) {
  // Set before opening: simple mode hides the tiles and views tabs and the persistent box on the
  // settings page.
  prefs.Advanced = false;
  TRoomForm& form = Open();
  auto* tabs = Child<QTabWidget>(form, "Tabs");
  EXPECT_FALSE(tabs->isTabVisible(static_cast<int>(ERoomPage::Tiles)));
  EXPECT_FALSE(tabs->isTabVisible(static_cast<int>(ERoomPage::Views)));
  tabs->setCurrentIndex(static_cast<int>(ERoomPage::Settings));
  EXPECT_FALSE(Child<QCheckBox>(form, "Persistent")->isVisible());
  EXPECT_TRUE(LaidOutInFull(form));
}

TEST_F(RoomFormTest, ClosingWithNoGivesBackTheRoom) {
  TRoomForm& form = Open();
  QTest::mouseClick(form.Canvas().viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  // Queued answers are used in order. The first close gets Cancel and leaves the frame open. The
  // second gets No, which drops the added instance and brings the count back to 12. The question
  // is asked once per close.
  ui.ReplyAnswer(platform::Ui::Answer::Cancel).ReplyAnswer(platform::Ui::Answer::No);
  auto* frame = qobject_cast<QMdiSubWindow*>(form.parentWidget());
  frame->close();
  EXPECT_TRUE(frame->isVisible()) << "Cancel keeps it open";
  EXPECT_EQ(Room().Number(), 13);
  frame->close();
  EXPECT_EQ(Room().Number(), 12);
  EXPECT_EQ(ui.Questions(), (QStringList{QStringLiteral("Save the changes to room0?"),
                                         QStringLiteral("Save the changes to room0?")}));
}

TEST_F(RoomFormTest, OkKeepsTheChangesAndRemembersTheWindow) {
  prefs.RememberRoomSettings = true;
  TRoomForm& form = Open();
  // With RememberRoomSettings on, CloseKeepingChanges asks nothing, keeps the added instance and
  // stores the window state in r_vorzelsettings, including the views toggle run here.
  form.Editor().Run(ERoomCommand::ShowViews);
  QTest::mouseClick(form.Canvas().viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  form.CloseKeepingChanges();
  EXPECT_TRUE(ui.Questions().isEmpty());
  EXPECT_EQ(Room().Number(), 13);
  EXPECT_TRUE(Room().r_vorzelsettings.isset);
  EXPECT_TRUE(Room().r_vorzelsettings.show_views);
}

TEST_F(RoomFormTest, ARememberedWindowOpensAsItWasLeft) {
  prefs.RememberRoomSettings = true;
  // Stored settings, maximised and on the backgrounds page, must be applied when the form opens.
  Room().r_vorzelsettings.isset = true;
  Room().r_vorzelsettings.maximised = true;
  Room().r_vorzelsettings.page = static_cast<int>(ERoomPage::Backgrounds);
  TRoomForm& form = Open();
  EXPECT_TRUE(form.parentWidget()->isMaximized());
  EXPECT_EQ(Child<QTabWidget>(form, "Tabs")->currentIndex(),
            static_cast<int>(ERoomPage::Backgrounds));
  EXPECT_TRUE(LaidOutInFull(form));
}

TEST_F(RoomFormTest, ShortcutsZoomAndToggleTheGrid) {
  TRoomForm& form = Open();
  // The window is activated and the canvas focused before the key presses, because Qt only fires
  // window shortcuts in an active window.
  form.window()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.window()));
  form.Canvas().setFocus();
  const bool grid = form.Editor().Show().grid;
  QTest::keyClick(&form.Canvas(), Qt::Key_G, Qt::ControlModifier);
  EXPECT_NE(form.Editor().Show().grid, grid);
  // Ctrl++ raises the zoom from 1 to 1.25, and Ctrl+0 resets it to 1.
  QTest::keyClick(&form.Canvas(), Qt::Key_Plus, Qt::ControlModifier);
  EXPECT_FLOAT_EQ(form.Editor().Zoom(), 1.25F);
  QTest::keyClick(&form.Canvas(), Qt::Key_0, Qt::ControlModifier);
  EXPECT_EQ(form.Editor().Zoom(), 1.0F);
}

TEST_F(RoomFormTest, Screenshots) {
  TRoomForm& form = Open();
  form.Editor().Run(ERoomCommand::ShowViews);
  auto* frame = qobject_cast<QMdiSubWindow*>(form.parentWidget());
  // The frame is resized to 1100 x 640, and the editor is told it is active before the click at
  // (600, 400) adds an instance for the screenshot.
  frame->resize(1100, 640);
  form.Editor().Activated();
  QTest::mouseClick(form.Canvas().viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(600, 400));
  testing_support::SaveScreenshots(*frame, QStringLiteral("room-editor"));
  // Six zoom-out steps must bring the zoom below 0.3, and the grid must still be on at that scale.
  for (int i = 0; i < 6; ++i) {
    form.Editor().Run(ERoomCommand::ZoomOut);
  }
  ASSERT_TRUE(form.Editor().Show().grid);
  QTest::mouseMove(form.Canvas().viewport(), QPoint(20, 20));
  testing_support::SaveScreenshots(*frame, QStringLiteral("room-editor-zoomed-out"));
  EXPECT_LT(form.Editor().Zoom(), 0.3F);
}

}  // namespace
}  // namespace editors
