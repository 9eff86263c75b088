/*
 * Drives TPathForm through widgets found by object name, using a fixture path of three points and
 * a recording Ui that answers questions from replies queued in order. The mouse helpers send
 * synthetic events straight to the view, and Type replaces a number field's text by selecting it
 * all before typing. Each test opens the form in a TEditorArea and works its controls, then checks
 * the path model, the list entries, the status labels and the project's change flag. The fixture
 * destructor fails the test if the Ui met a question it had no reply for, or if a queued reply was
 * left unused.
 */
#include "editors/ui/Path_Form.h"

#include "behaviour/Behaviour_Records.h"
#include "behaviour/Object_Class.h"
#include "imaging/Bitmap32_Class.h"
#include "model/Project.h"
#include "model/Room_Class.h"
#include "model/Sprite_Class.h"
#include "model/ui/Resource_Menu.h"
#include "platform/Platform_RecordingUi.h"
#include "platform/Support_Round.h"
#include "platform/ui/Platform_Widgets.h"
#include "support/FormTesting.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <tuple>
#include <utility>

namespace editors {
namespace {

using testing_support::Child;
using testing_support::LaidOutInFull;

// Rooms show instances only of objects the project can hold, so the object class is registered
// before each project is made.
struct RegisteredObjects {
  RegisteredObjects() { behaviour::RegisterRecordClasses(); }
};

void Mouse(QWidget* view, QEvent::Type type, Qt::MouseButton button, QPoint at,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  // Press and move events report the button as held; a release reports none held.
  const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
  QMouseEvent event(type, QPointF(at), view->mapToGlobal(QPointF(at)),
                    type == QEvent::MouseMove ? Qt::NoButton : button, buttons, modifiers);
  QApplication::sendEvent(view, &event);
}

void Click(QWidget* view, Qt::MouseButton button, QPoint at,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  Mouse(view, QEvent::MouseButtonPress, button, at, modifiers);
  Mouse(view, QEvent::MouseButtonRelease, button, at, modifiers);
}

void Type(platform::TNumberField* field, const QString& text) {
  // Selecting everything first makes the typed text replace the old value instead of extending it.
  field->setFocus();
  field->selectAll();
  QTest::keyClicks(field, text);
}

// Path 0, "pth_patrol", open and straight through (100, 100), (200, 100), (200, 150); every
// question goes to a recording Ui.
class PathFormTest : public ::testing::Test {
 protected:
  PathFormTest() {
    m_index = m_project.paths.Add();
    m_project.paths.SetName(m_index, QStringLiteral("pth_patrol"));
    Path().SetClosed(false);
    // The third argument is the point's speed; the list shows it as "sp:", so the middle point is
    // 50.
    Path().AddPoint(100, 100, 100);
    Path().AddPoint(200, 100, 50);
    Path().AddPoint(200, 150, 100);
    // Clearing the flag after setup lets each test see only the changes the form makes.
    m_project.paths.SetChanged(false);
  }
  ~PathFormTest() override {
    // Resetting the chooser keeps a chooser set in one test from reaching the next.
    model::SetMenuChooser({});
    EXPECT_TRUE(m_ui.Unexpected().isEmpty()) << m_ui.Unexpected().join(u'|').toStdString();
    EXPECT_EQ(m_ui.UnusedReplies(), 0);
  }

  model::CPath& Path() { return *m_project.paths.GetAs<model::CPath>(m_index); }
  TPathForm& Open() { return m_area.Open(new TPathForm(m_project, m_index)); }
  static QMdiSubWindow* Frame(TPathForm& form) {
    // Open puts the form inside a subwindow of the area; this reads it back, and it is null if the
    // parent is anything else.
    return qobject_cast<QMdiSubWindow*>(form.parentWidget());
  }
  static QWidget* View(TPathForm& form) { return Child<QWidget>(form, "PathView"); }
  static QString Status(TPathForm& form, const char* panel) {
    return Child<QLabel>(form, panel)->text();
  }
  static platform::TNumberField* Field(TPathForm& form, const char* name) {
    return Child<platform::TNumberField>(form, name);
  }
  static QStringList Entries(TPathForm& form) {
    auto* list = Child<QListWidget>(form, "Points");
    QStringList texts;
    for (int row = 0; row < list->count(); ++row) {
      texts << list->item(row)->text();
    }
    return texts;
  }
  static void Trigger(TPathForm& form, const char* name) { Child<QAction>(form, name)->trigger(); }

  // Members are built in declaration order, so classes are registered before m_project exists, and
  // m_installed installs m_ui after it is built.
  RegisteredObjects m_registered;
  platform::RecordingUi m_ui;
  platform::ScopedUi m_installed{m_ui};
  model::CProject m_project;
  int m_index = 0;
  testing_support::TEditorArea m_area;
};

TEST_F(PathFormTest, OpensShowingThePathAndChangesNothing) {
  TPathForm& form = Open();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Path Properties: pth_patrol"));
  EXPECT_EQ(Child<QLineEdit>(form, "Name")->text(), QStringLiteral("pth_patrol"));
  EXPECT_TRUE(Child<QRadioButton>(form, "Straight")->isChecked());
  EXPECT_FALSE(Child<QCheckBox>(form, "Closed")->isChecked());
  // These are the fields' starting values for a fresh form: precision 4, a snap of 16 and a point
  // speed of 100.
  EXPECT_EQ(Field(form, "Precision")->text(), QStringLiteral("4"));
  EXPECT_EQ(Field(form, "SnapX")->text(), QStringLiteral("16"));
  EXPECT_EQ(Field(form, "PointSpeed")->text(), QStringLiteral("100"));
  // The coordinate part is padded to twelve characters so that "sp:" lines up: "(100,100)" is
  // followed by three spaces, and "(200,99999)" in a later test by one.
  EXPECT_EQ(Entries(form),
            (QStringList{"(100,100)   sp: 100", "(200,100)   sp: 50", "(200,150)   sp: 100"}));
  const QSize view = View(form)->size();
  EXPECT_EQ(form.Editor().ViewSize(), view);
  EXPECT_EQ(Status(form, "StatusArea"),
            QStringLiteral("Area: (0,0)->(%1,%2)").arg(view.width()).arg(view.height()));
  EXPECT_EQ(Status(form, "StatusRoom"), QStringLiteral("Room: "));
  EXPECT_EQ(Child<QAction>(form, "Rotate")->toolTip(), QStringLiteral("Rotate the path"));
  EXPECT_FALSE(Child<QAction>(form, "Undo")->isEnabled());
  EXPECT_FALSE(Child<QPushButton>(form, "DeletePoint")->isEnabled());
  EXPECT_FALSE(m_project.paths.Changed());
  EXPECT_TRUE(LaidOutInFull(form));
}

TEST_F(PathFormTest, APathFarAwayOpensCentredInTheView) {
  Path().Shift(5000, 3000);
  TPathForm& form = Open();
  // Centred at the size the view finally has, not at its designed size.
  const QSize view = View(form)->size();
  // The shifted path spans x 5100..5200 and y 3100..3150, so its centre is (5150, 3125); with a
  // view 400 wide, the left edge is 4950.
  const int left = platform::Round(5150 - view.width() / 2.0);
  const int top = platform::Round(3125 - view.height() / 2.0);
  EXPECT_EQ(Status(form, "StatusArea"), QStringLiteral("Area: (%1,%2)->(%3,%4)")
                                            .arg(left)
                                            .arg(top)
                                            .arg(left + view.width())
                                            .arg(top + view.height()));
}

TEST_F(PathFormTest, TheControlsChangeThePath) {
  TPathForm& form = Open();
  auto* list = Child<QListWidget>(form, "Points");
  list->setCurrentRow(1);
  EXPECT_EQ(Field(form, "PointX")->text(), QStringLiteral("200"));
  EXPECT_EQ(Field(form, "PointSpeed")->text(), QStringLiteral("50"));
  EXPECT_TRUE(Child<QPushButton>(form, "DeletePoint")->isEnabled());
  EXPECT_TRUE(LaidOutInFull(form));

  Type(Field(form, "PointY"), QStringLiteral("123456"));
  // 123456 is beyond the cap, so both the point and the field end up at 99999.
  EXPECT_EQ(Path().Point(1).y, 99999);
  EXPECT_EQ(Field(form, "PointY")->text(), QStringLiteral("99999")) << "set back to the cap";
  EXPECT_EQ(Entries(form)[1], QStringLiteral("(200,99999) sp: 50"));
  Child<QRadioButton>(form, "Smooth")->click();
  Child<QCheckBox>(form, "Closed")->click();
  Type(Field(form, "Precision"), QStringLiteral("7"));
  Type(Field(form, "SnapX"), QStringLiteral("8"));
  Type(Field(form, "SnapY"), QStringLiteral("1000"));
  EXPECT_EQ(Path().Kind(), model::CPath::kSmooth);
  EXPECT_TRUE(Path().Closed());
  EXPECT_EQ(Path().Precision(), 7);
  EXPECT_EQ(Path().HSnap(), 8);
  EXPECT_EQ(Path().VSnap(), 100) << "typed up to 100, then out of range";
  EXPECT_TRUE(Field(form, "SnapY")->ShowsError());
  EXPECT_TRUE(m_project.paths.Changed());

  // Add takes the three fields; one in the error colour gets the focus instead.
  Type(Field(form, "PointSpeed"), QStringLiteral("0"));
  EXPECT_TRUE(Field(form, "PointSpeed")->ShowsError());
  EXPECT_EQ(Path().Point(1).speed, 50) << "a value outside the range is not used";

  // Because the speed field shows an error, Add adds nothing and moves the focus to that field.
  Child<QPushButton>(form, "AddPoint")->click();
  EXPECT_EQ(Path().Count(), 3);
  EXPECT_TRUE(Field(form, "PointSpeed")->hasFocus());
  Type(Field(form, "PointSpeed"), QStringLiteral("75"));
  // With a valid speed, Add appends a point from the three fields and selects its row.
  Child<QPushButton>(form, "AddPoint")->click();
  EXPECT_EQ(Path().Count(), 4);
  EXPECT_EQ(list->currentRow(), 3);
  EXPECT_EQ(Entries(form)[3], QStringLiteral("(200,99999) sp: 75"));
  list->setCurrentRow(0);
  Child<QPushButton>(form, "InsertPoint")->click();
  EXPECT_EQ(Path().Count(), 5);
  EXPECT_EQ(Path().Point(0).x, 100) << "the fields showed the selected point";
  // Each Delete removes the selected point, leaving three of the five.
  Child<QPushButton>(form, "DeletePoint")->click();
  Child<QPushButton>(form, "DeletePoint")->click();
  EXPECT_EQ(Entries(form),
            (QStringList{"(200,99999) sp: 75", "(200,150)   sp: 100", "(200,99999) sp: 75"}));

  // Edits to the name rename the resource at once and retitle the window.
  QTest::keyClicks(Child<QLineEdit>(form, "Name"), QStringLiteral("2"));
  EXPECT_EQ(m_project.paths.NameOf(m_index), QStringLiteral("pth_patrol2"));
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Path Properties: pth_patrol2"));
  EXPECT_TRUE(LaidOutInFull(form));
}

TEST_F(PathFormTest, TheMouseAddsMovesAndDeletesPointsOneUndoEach) {
  Path().ClearPoints();
  TPathForm& form = Open();
  QWidget* view = View(form);
  Click(view, Qt::LeftButton, {23, 9});
  // With the 16 grid, a click at (23, 9) lands on (16, 16) and a click at (24, 8) on (32, 0).
  Click(view, Qt::LeftButton, {24, 8});
  EXPECT_EQ(Entries(form), (QStringList{"(16,16)     sp: 100", "(32,0)      sp: 100"}));
  EXPECT_EQ(Field(form, "PointX")->text(), QStringLiteral("32"));

  // A drag of the second point is one change; the fields follow it at once, the list at the
  // release.
  Mouse(view, QEvent::MouseButtonPress, Qt::LeftButton, {35, 3});
  // (60, 30) snaps to (64, 32).
  Mouse(view, QEvent::MouseMove, Qt::LeftButton, {60, 30});
  EXPECT_EQ(Field(form, "PointX")->text(), QStringLiteral("64"));
  EXPECT_EQ(Status(form, "StatusX"), QStringLiteral("x: 64"));
  EXPECT_EQ(Status(form, "StatusY"), QStringLiteral("y: 32"));
  // With Alt held, the move is not snapped and shows x 81.
  Mouse(view, QEvent::MouseMove, Qt::LeftButton, {81, 47}, Qt::AltModifier);
  EXPECT_EQ(Status(form, "StatusX"), QStringLiteral("x: 81"));
  // The release has no Alt, yet the point keeps the unsnapped (81, 47) from the last move.
  Mouse(view, QEvent::MouseButtonRelease, Qt::LeftButton, {81, 47});
  EXPECT_EQ(Entries(form)[1], QStringLiteral("(81,47)     sp: 100"));
  // One Undo restores the state from before the drag; a second one brings the drag back, so Undo
  // swaps between the last two states.
  Trigger(form, "Undo");
  EXPECT_EQ(Entries(form)[1], QStringLiteral("(32,0)      sp: 100"));
  Trigger(form, "Undo");
  EXPECT_EQ(Entries(form)[1], QStringLiteral("(81,47)     sp: 100"));

  // A right click near (16, 16) deletes that point.
  Click(view, Qt::RightButton, {20, 20});
  EXPECT_EQ(Entries(form), QStringList{"(81,47)     sp: 100"});
  EXPECT_TRUE(LaidOutInFull(form));

  // Panning with the middle button moves the view, not the points.
  Mouse(view, QEvent::MouseButtonPress, Qt::MiddleButton, {50, 50});
  Mouse(view, QEvent::MouseMove, Qt::MiddleButton, {40, 45});
  Mouse(view, QEvent::MouseButtonRelease, Qt::MiddleButton, {40, 45});
  // Dragging from (50, 50) to (40, 45) moves the view's origin to (10, 5).
  EXPECT_TRUE(Status(form, "StatusArea").startsWith(QStringLiteral("Area: (10,5)->(")));
  EXPECT_EQ(Path().Count(), 1);
}

TEST_F(PathFormTest, KeysTypedInTheWindowUndoAndToggleTheGrid) {
  TPathForm& form = Open();
  form.window()->activateWindow();
  Frame(form)->setFocus();
  // Window shortcuts fire only while the window is active, so the test waits for that before
  // typing keys.
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.window()));
  QWidget* view = View(form);
  view->setFocus();
  // A right click on (100, 100) deletes the first fixture point; Ctrl+Z then brings it back.
  Click(view, Qt::RightButton, {100, 100});
  EXPECT_EQ(Path().Count(), 2);
  QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Path().Count(), 3);
  QAction* grid = Child<QAction>(form, "Grid");
  // The grid starts out shown.
  EXPECT_TRUE(grid->isChecked());
  QTest::keyClick(view, Qt::Key_G, Qt::ControlModifier);
  EXPECT_FALSE(grid->isChecked());
  EXPECT_FALSE(form.Editor().ShowGrid());
}

TEST_F(PathFormTest, ClearAsksFirst) {
  TPathForm& form = Open();
  // The first reply (No) leaves the path as it is; the second (Yes) clears it.
  m_ui.ReplyYesNo(false).ReplyYesNo(true);
  Trigger(form, "Clear");
  EXPECT_EQ(Path().Count(), 3);
  Trigger(form, "Clear");
  EXPECT_EQ(Path().Count(), 0);
  EXPECT_TRUE(Entries(form).isEmpty());
  EXPECT_EQ(m_ui.Questions(),
            QStringList(2, QStringLiteral("Are you sure you want to clear the entire path?")));
}

TEST_F(PathFormTest, ClosingWithNoGivesBackThePathAndTheName) {
  TPathForm& form = Open();
  Trigger(form, "Reverse");
  Child<QLineEdit>(form, "Name")->setText(QString());
  QTest::keyClicks(Child<QLineEdit>(form, "Name"), QStringLiteral("pth_guard"));
  // Cancel leaves the window open; No closes it and puts the path and the name back.
  m_ui.ReplyAnswer(platform::Ui::Answer::Cancel).ReplyAnswer(platform::Ui::Answer::No);
  Frame(form)->close();
  EXPECT_EQ(m_area.Area().subWindowList().size(), 1);
  Frame(form)->close();
  // Events are processed before counting, so the closed subwindow has left the area's list.
  QCoreApplication::processEvents();
  EXPECT_EQ(m_area.Area().subWindowList().size(), 0);
  // The question names the path by its edited name.
  EXPECT_EQ(m_ui.Questions(), QStringList(2, QStringLiteral("Save the changes to pth_guard?")));
  EXPECT_EQ(m_project.paths.NameOf(m_index), QStringLiteral("pth_patrol"));
  EXPECT_EQ(Path().Point(0).x, 100);

  // OK keeps the changes without a question.
  TPathForm& again = Open();
  Trigger(again, "Mirror");
  Trigger(again, "OK");
  QCoreApplication::processEvents();
  EXPECT_EQ(m_area.Area().subWindowList().size(), 0);
  // The path spans x 100..200, so Mirror turns the first point's 100 into 200.
  EXPECT_EQ(Path().Point(0).x, 200);
  EXPECT_EQ(m_ui.Questions().size(), 2);
}

TEST_F(PathFormTest, TheRoomChooserSetsTheBackgroundAndHoldsTheWindowOpen) {
  const int room = m_project.rooms.Add();
  m_project.rooms.SetName(room, QStringLiteral("rm_yard"));
  auto* yard = m_project.rooms.GetAs<model::CRoom>(room);
  yard->r_color = 0x00FF00;  // green, as stored: $00BBGGRR
  TPathForm& form = Open();
  QStringList asked;
  int answer = room;
  model::SetMenuChooser([&](const model::CResourceTree&, int kind, const QString& caption) {
    asked << QStringLiteral("%1 %2").arg(kind).arg(caption);
    // The window stays while the menu is up.
    Frame(form)->close();
    return answer;
  });
  Trigger(form, "Room");
  // The chooser is asked for kind 4, with "No Room" as its caption.
  EXPECT_EQ(asked, QStringList{"4 No Room"});
  ASSERT_EQ(m_area.Area().subWindowList().size(), 1);
  EXPECT_EQ(Path().BackRoom(), room);
  EXPECT_EQ(Status(form, "StatusRoom"), QStringLiteral("Room: rm_yard"));
  EXPECT_FALSE(form.Editor().IsChanged()) << "the room is no change of the path";
  const QImage shown = View(form)->grab().toImage();
  // Nothing of the path is drawn at (5, 5), so the pixel there shows the room's colour.
  EXPECT_EQ(shown.pixelColor(5, 5), QColor(0, 255, 0));
  EXPECT_TRUE(LaidOutInFull(form));

  // A dismissed menu leaves the background room unchanged; -1 clears it.
  answer = model::kMenuDismissed;
  Trigger(form, "Room");
  EXPECT_EQ(Path().BackRoom(), room);
  answer = -1;
  Trigger(form, "Room");
  EXPECT_EQ(Path().BackRoom(), -1);
  EXPECT_EQ(Status(form, "StatusRoom"), QStringLiteral("Room: "));
}

TEST_F(PathFormTest, ScreenshotOverASmallRoom) {
  // Two sprites: a red ball and a grey crate, 24 x 24.
  const auto sprite = [this](imaging::TColor32 fill, bool round) {
    const int index = m_project.sprites.Add();
    imaging::TBitmap32 image(24, 24);
    for (int y = 0; y < 24; ++y) {
      for (int x = 0; x < 24; ++x) {
        // Doubled coordinates put the centre at 11.5 without fractions: x = 0 gives dx = -23, and
        // the ball covers points with dx² + dy² below 24², with a dark rim from 20² outward.
        const int dx = 2 * x - 23;
        const int dy = 2 * y - 23;
        const bool inside = !round || dx * dx + dy * dy < 24 * 24;
        const bool edge =
            round ? dx * dx + dy * dy >= 20 * 20 : (x < 2 || y < 2 || x > 21 || y > 21);
        if (inside) {
          image.SetPixel(x, y, edge ? imaging::MakeColor32(40, 40, 40, 255) : fill);
        }
      }
    }
    m_project.sprites.GetAs<model::CSprite>(index)->AddBitmap(image);
    const int object = m_project.objects.Add();
    m_project.objects.GetAs<behaviour::CObject>(object)->o_spriteindex = index;
    return object;
  };
  const int ball = sprite(imaging::MakeColor32(220, 60, 50, 255), true);
  const int crate = sprite(imaging::MakeColor32(170, 140, 100, 255), false);
  const int room = m_project.rooms.Add();
  m_project.rooms.SetName(room, QStringLiteral("rm_garden"));
  auto* garden = m_project.rooms.GetAs<model::CRoom>(room);
  garden->r_width = 360;
  garden->r_height = 260;
  garden->r_color = 0x6FA05A;  // a soft green, stored $00BBGGRR
  const model::CProjectRoomLookup lookup(m_project);
  for (const auto& [x, y, object] :
       {std::tuple{40, 40, crate}, std::tuple{64, 40, crate}, std::tuple{280, 200, crate},
        std::tuple{150, 60, ball}, std::tuple{230, 120, ball}}) {
    // The project's lookup lets Add find each object's sprite; new identifiers come from the
    // project's lastInstanceId.
    garden->Add(x, y, object, m_project.lastInstanceId, lookup);
  }

  Path().ClearPoints();
  Path().SetKind(model::CPath::kSmooth);
  Path().SetClosed(true);
  for (const auto& [x, y] : {std::pair{48, 112}, std::pair{160, 32}, std::pair{320, 64},
                             std::pair{304, 224}, std::pair{176, 176}, std::pair{64, 240}}) {
    Path().AddPoint(x, y, 100);
  }
  TPathForm& form = Open();
  model::SetMenuChooser([room](const model::CResourceTree&, int, const QString&) { return room; });
  Trigger(form, "Room");
  Child<QListWidget>(form, "Points")->setCurrentRow(2);
  // A move with no button held only updates the status coordinates before the screenshot is taken.
  Mouse(View(form), QEvent::MouseMove, Qt::NoButton, {170, 90});
  EXPECT_TRUE(LaidOutInFull(form));
  testing_support::SaveScreenshots(*Frame(form), QStringLiteral("path-editor"));
}

}  // namespace
}  // namespace editors
