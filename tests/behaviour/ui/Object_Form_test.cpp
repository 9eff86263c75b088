/*
 * Drives the object editor window over a project with one object, ball, whose step event holds six
 * actions forming a block. A stub action library, loaded in SetUp, lets each palette click or drop
 * add an action without a dialog. The recording UI answers the save and delete questions. Tests
 * change the properties, sprite, actions and clipboard through the form and then check the object
 * itself. Closing with No must restore the object as it was.
 */
#include "behaviour/ui/Object_Form.h"

#include "behaviour/Action_Library.h"
#include "behaviour/Behaviour_Records.h"
#include "behaviour/Event_Names.h"
#include "behaviour/Library_Writer.h"
#include "behaviour/Object_Class.h"
#include "behaviour/ui/Action_Form.h"
#include "behaviour/ui/Action_List.h"
#include "behaviour/ui/Action_Palette.h"
#include "model/Project.h"
#include "model/ui/Resource_Menu.h"
#include "platform/Platform_Preferences.h"
#include "platform/Platform_RecordingUi.h"
#include "support/FormTesting.h"
#include "support/TestFiles.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace behaviour {
namespace {

using testing_support::Child;
using testing_support::LaidOutInFull;

// A library of a plain action (1), nothing to ask when placed (interface 1), a block begin (2)
// and end (3), so placed actions need no dialog.
struct ObjectFormTest : ::testing::Test {
  platform::RecordingUi ui;
  platform::ScopedUi scoped{ui};
  platform::Preferences prefs;
  std::unique_ptr<model::CProject> project;
  // Declared after the project, so open windows are destroyed before the project they edit.
  testing_support::TEditorArea area;
  int ball = -1;

  static void SetUpTestSuite() { RegisterRecordClasses(); }

  void SetUp() override {
    LoadOnlyLibrary({.defs = {Def{.id = 1,
                                  .argumentRecords = 1,
                                  .listText = QStringLiteral("Jump to @0"),
                                  .interfaceKind = 1,
                                  .argKinds = {kArgExpression}},
                              Def{.id = 2,
                                  .kind = kActionBeginBlock,
                                  .argumentRecords = 0,
                                  .listText = QStringLiteral("Start of a block"),
                                  .interfaceKind = 1},
                              Def{.id = 3,
                                  .kind = kActionEndBlock,
                                  .argumentRecords = 0,
                                  .listText = QStringLiteral("End of a block"),
                                  .interfaceKind = 1}}});
    project = std::make_unique<model::CProject>();
    ball = project->objects.Add();
    project->objects.SetName(ball, QStringLiteral("ball"));
    CEvent& step = *project->objects.GetAs<CObject>(ball)->GetEventDirect(kEventStep, 0);
    for (const int id : {1, 2, 1, 1, 3, 1}) {
      // Add runs before the argument is evaluated, so Count already includes the new action and
      // the values run 1 to 6. The six actions are plain, begin, plain, plain, end, plain.
      step.Add(20001, id).SetValue(0, QStringLiteral("%1").arg(step.Count()));
    }
    // Marked unchanged so the form starts clean and only the test's own edits count.
    project->objects.SetChanged(false);
  }

  // Clears the sprite menu stub so it does not reach later tests.
  void TearDown() override { model::SetMenuChooser({}); }

  CObject& Ball() { return *project->objects.GetAs<CObject>(ball); }
  TObjectForm& Open() { return area.Open(new TObjectForm(*project, ball, prefs)); }
};

TEST_F(ObjectFormTest, ShowsTheObjectItsEventsAndIndentedActions) {
  TObjectForm& form = Open();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Object Properties: ball"));
  auto* events = Child<QListWidget>(form, "EventList");
  ASSERT_EQ(events->count(), 1);
  EXPECT_EQ(events->item(0)->text(), EventShortName(*project, kEventStep, 0));
  TActionListView& actions = form.Actions();
  ASSERT_EQ(actions.count(), 6);
  EXPECT_EQ(actions.item(0)->text(), QStringLiteral("Jump to 1"));
  // Rows 2 and 3 lie between the begin at row 1 and the end at row 4. The indent is kept in each
  // item's user data, and the end row returns to 0.
  EXPECT_EQ(actions.item(2)->data(Qt::UserRole).toInt(), 16) << "inside the block";
  EXPECT_EQ(actions.item(4)->data(Qt::UserRole).toInt(), 0) << "the block's end";
  EXPECT_TRUE(LaidOutInFull(form));
  testing_support::SaveScreenshots(*form.parentWidget(), QStringLiteral("object-editor"));
}

TEST_F(ObjectFormTest, PropertiesPaletteAndClipboardChangeTheObject) {
  TObjectForm& form = Open();
  Child<QCheckBox>(form, "SolidCheck")->click();
  EXPECT_TRUE(Ball().o_solid);
  const int sprite = project->sprites.Add();
  // Answers the sprite menu with the new sprite only for the sprites tree with a <no sprite> top
  // entry; any other menu yields -1.
  model::SetMenuChooser([&](const model::CResourceTree&, int kind, const QString& top) {
    return kind == model::kKindSprites && top == QStringLiteral("<no sprite>") ? sprite : -1;
  });
  Child<QPushButton>(form, "SpriteName")->click();
  EXPECT_EQ(Ball().o_spriteindex, sprite);
  EXPECT_TRUE(Child<QPushButton>(form, "EditSpriteBtn")->isVisible());
  EXPECT_TRUE(LaidOutInFull(form)) << "with the Edit button shown";

  // A palette click appends to the selected event.
  form.findChild<TActionPalette*>()->ActionClicked(20001, 1);
  EXPECT_EQ(Ball().GetEventDirect(kEventStep, 0)->Count(), 7);
  // Cutting row 0 removes Jump to 1. With nothing selected, the paste goes to the end, at row 6.
  form.Actions().List().SetCurrent(0);
  form.Actions().CutLines();
  EXPECT_EQ(Ball().GetEventDirect(kEventStep, 0)->Count(), 6);
  form.Actions().List().SetCurrent(-1);
  form.Actions().PasteLines();
  EXPECT_EQ(form.Actions().item(6)->text(), QStringLiteral("Jump to 1"));
  EXPECT_TRUE(LaidOutInFull(form));
  EXPECT_TRUE(form.Editor().IsChanged());

  // Closing with No gives the object back as it was.
  ui.ReplyAnswer(platform::Ui::Answer::No);
  qobject_cast<QMdiSubWindow*>(form.parentWidget())->close();
  EXPECT_FALSE(Ball().o_solid);
  EXPECT_EQ(Ball().GetEventDirect(kEventStep, 0)->Count(), 6);
  EXPECT_EQ(ui.Questions(), QStringList{QStringLiteral("Save the changes to ball?")});
}

TEST_F(ObjectFormTest, PaletteDropsGoWhereThePointerIsAndWithoutAnEventSayWhy) {
  TObjectForm& form = Open();
  TActionListView& actions = form.Actions();
  QMimeData* data = ActionMimeData(20001, 1);
  // Two pixels below the first row's top is above its middle, so the drop inserts before row 0 and
  // selects it.
  const QPoint top = actions.visualItemRect(actions.item(0)).topLeft() + QPoint(4, 2);
  // The enter event is accepted only for data the action list can read, which this checks first.
  ASSERT_TRUE(ActionFromMimeData(data));
  QDragEnterEvent enter(top, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(actions.viewport(), &enter);
  ASSERT_TRUE(enter.isAccepted());
  QDropEvent drop(top, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(actions.viewport(), &drop);
  ASSERT_EQ(Ball().GetEventDirect(kEventStep, 0)->Count(), 7);
  EXPECT_EQ(actions.List().Current(), 0) << "above the first line's middle: before it";

  // Without an event the palette says what to do first.
  ui.ReplyYesNo(true);
  form.DeleteEvent();
  EXPECT_TRUE(LaidOutInFull(form)) << "without events";
  form.findChild<TActionPalette*>()->ActionClicked(20001, 1);
  EXPECT_EQ(ui.Messages(), QStringList{QStringLiteral(
                               "You need to select or add an event before you can add actions.")});
  // The drag and drop events do not own their mime data, so it is freed here.
  delete data;
}

}  // namespace
}  // namespace behaviour
