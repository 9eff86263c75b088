/*
 * Drives the time line editor over one time line, waves. Its moments list shows each moment's
 * step, and its action list shows the selected moment's actions. SetUp writes the moments straight
 * into s_moments and then marks the list unchanged. The recording UI supplies step numbers and
 * answers questions in the order the buttons ask them. Tests cover display, adding, shifting and
 * clearing moments, palette clicks, the moments menu, and closing with Cancel, No and OK.
 */
#include "behaviour/ui/TimeLine_Form.h"

#include "behaviour/Action_Library.h"
#include "behaviour/Behaviour_Records.h"
#include "behaviour/Library_Writer.h"
#include "behaviour/TimeLine_Class.h"
#include "behaviour/ui/Action_List.h"
#include "behaviour/ui/Action_Palette.h"
#include "model/Project.h"
#include "platform/Platform_Preferences.h"
#include "platform/Platform_RecordingUi.h"
#include "support/FormTesting.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace behaviour {
namespace {

using testing_support::Child;
using testing_support::LaidOutInFull;

// Time line "waves" with moments 0 (one action) and 10 (two); the library's one action needs
// no dialog when placed, so palette clicks add it at once.
struct TimeLineFormTest : ::testing::Test {
  platform::RecordingUi ui;
  platform::ScopedUi scoped{ui};
  platform::Preferences prefs;
  std::unique_ptr<model::CProject> project;
  // Declared after the project, so windows close before the project is destroyed.
  testing_support::TEditorArea area;
  int index = -1;

  static void SetUpTestSuite() { RegisterRecordClasses(); }

  void SetUp() override {
    LoadOnlyLibrary({.defs = {Def{.id = 1,
                                  .argumentRecords = 1,
                                  .listText = QStringLiteral("Jump to @0"),
                                  .interfaceKind = 1,
                                  .argKinds = {kArgExpression}}}});
    project = std::make_unique<model::CProject>();
    index = project->timelines.Add();
    project->timelines.SetName(index, QStringLiteral("waves"));
    for (const auto& [step, actions] : {std::pair{0, 1}, std::pair{10, 2}}) {
      TimeLine().s_moments.push_back({step, {}});
      for (int i = 0; i < actions; ++i) {
        // Each action's argument is its moment's step plus its position, giving Jump to 0 at step
        // 0 and Jump to 10 and Jump to 11 at step 10.
        TimeLine().s_moments.back().event.Add(20001, 1).SetValue(0, QString::number(step + i));
      }
    }
    // Marked unchanged so closing asks only after the test's own edits.
    project->timelines.SetChanged(false);
  }

  CTimeLine& TimeLine() { return *project->timelines.GetAs<CTimeLine>(index); }
  TTimeLineForm& Open() { return area.Open(new TTimeLineForm(*project, index, prefs)); }

  static QStringList Texts(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) {
      texts << list->item(i)->text();
    }
    return texts;
  }
};

TEST_F(TimeLineFormTest, ShowsTheMomentsAndTheActionsOfTheSelectedOne) {
  TTimeLineForm& form = Open();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Time Line Properties: waves"));
  EXPECT_EQ(Child<QLineEdit>(form, "NameEdit")->text(), QStringLiteral("waves"));
  auto* moments = Child<QListWidget>(form, "MomentList");
  EXPECT_EQ(Texts(moments), (QStringList{"Step 0", "Step 10"}));
  EXPECT_EQ(moments->currentRow(), 0);
  EXPECT_EQ(Texts(&form.Actions()), QStringList{"Jump to 0"});
  // Button throws when no button has the caption, so each of these must exist.
  for (const char* caption : {"&Add", "&Change", "&Delete", "D&uplicate", "&Shift", "&Merge",
                              "C&lear", "S&pread", "Show &Information", "&OK"}) {
    EXPECT_NO_THROW(testing_support::Button(form, QString::fromLatin1(caption))) << caption;
  }
  EXPECT_TRUE(LaidOutInFull(form));
  testing_support::SaveScreenshots(*form.parentWidget(), QStringLiteral("time-line-editor"));

  moments->setCurrentRow(1);
  EXPECT_EQ(form.Editor().SelectedMoment(), 1);
  EXPECT_EQ(Texts(&form.Actions()), (QStringList{"Jump to 10", "Jump to 11"}));
  // The information button opens no window itself; it emits a signal carrying the time line's
  // index.
  QSignalSpy information(&form, &TTimeLineForm::InformationRequested);
  Child<QPushButton>(form, "ShowInformationBtn")->click();
  ASSERT_EQ(information.count(), 1);
  EXPECT_EQ(information.front().front().toInt(), index);
}

TEST_F(TimeLineFormTest, ButtonsAndPaletteEditTheMoments) {
  TTimeLineForm& form = Open();
  auto* moments = Child<QListWidget>(form, "MomentList");
  // Step 5 goes between 0 and 10 in step order, and the new moment is selected with no actions
  // yet.
  ui.ReplyNumbers(std::vector{5});
  Child<QPushButton>(form, "AddBtn")->click();
  EXPECT_EQ(Texts(moments), (QStringList{"Step 0", "Step 5", "Step 10"}));
  EXPECT_EQ(moments->currentRow(), 1);
  EXPECT_EQ(form.Actions().count(), 0) << "the new moment's actions";

  // A palette click goes to the selected moment.
  form.findChild<TActionPalette*>()->ActionClicked(20001, 1);
  EXPECT_EQ(TimeLine().s_moments[1].event.Count(), 1);
  EXPECT_EQ(form.Actions().count(), 1);

  // The three numbers answer the shift's questions in order. The moment at step 5, with its one
  // action, ends at step 20 and stays selected.
  ui.ReplyNumbers(std::vector{5, 5, 20});
  Child<QPushButton>(form, "ShiftBtn")->click();
  EXPECT_EQ(Texts(moments), (QStringList{"Step 0", "Step 10", "Step 20"}));
  EXPECT_EQ(moments->currentRow(), 2);
  EXPECT_EQ(form.Actions().count(), 1);
  EXPECT_TRUE(LaidOutInFull(form));

  // The list's menu offers to change and delete only a selected moment.
  const auto menuState = [&form] {
    QMenu menu;
    form.FillMomentsMenu(menu);
    QStringList state;
    for (const QAction* action : menu.actions()) {
      state << action->text() + (action->isEnabled() ? "" : " (off)");
    }
    return state;
  };
  EXPECT_EQ(menuState(), (QStringList{"Add Moment", "Change Moment", "Delete Moment"}));

  // Yes confirms clearing, which leaves no moment, disables Change and Clear, and makes palette
  // clicks show a message instead.
  ui.ReplyYesNo(true);
  Child<QPushButton>(form, "ClearBtn")->click();
  EXPECT_EQ(moments->count(), 0);
  EXPECT_EQ(form.Actions().count(), 0);
  EXPECT_FALSE(Child<QPushButton>(form, "ChangeBtn")->isEnabled());
  EXPECT_FALSE(Child<QPushButton>(form, "ClearBtn")->isEnabled());
  EXPECT_EQ(menuState(), (QStringList{"Add Moment", "Change Moment (off)", "Delete Moment (off)"}));
  form.findChild<TActionPalette*>()->ActionClicked(20001, 1);
  EXPECT_EQ(ui.Messages(),
            QStringList{"You need to select or add a moment before you can add actions."});
  EXPECT_TRUE(LaidOutInFull(form));
  // Every queued reply was used, and no prompt came that the test had not queued.
  EXPECT_EQ(ui.UnusedReplies(), 0);
  EXPECT_TRUE(ui.Unexpected().isEmpty()) << ui.Unexpected().join('\n').toStdString();
}

TEST_F(TimeLineFormTest, ClosingAsksAndNoGivesBackTheTimeLineAndItsName) {
  TTimeLineForm& form = Open();
  QPointer<QMdiSubWindow> frame = qobject_cast<QMdiSubWindow*>(form.parentWidget());
  // Typing appends to the name, and the title follows at once.
  QTest::keyClicks(Child<QLineEdit>(form, "NameEdit"), QStringLiteral("2"));
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Time Line Properties: waves2"));
  // The two numbers answer the merge's questions; afterwards the two moments are one.
  ui.ReplyNumbers(std::vector{0, 10});
  Child<QPushButton>(form, "MergeBtn")->click();
  ASSERT_EQ(TimeLine().Count(), 1);

  ui.ReplyAnswer(platform::Ui::Answer::Cancel);
  frame->close();
  // Runs deferred deletions now, so a window scheduled for deletion would already be gone before
  // the check.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_FALSE(frame.isNull()) << "Cancel keeps the window open";
  EXPECT_TRUE(frame->isVisible());

  ui.ReplyAnswer(platform::Ui::Answer::No);
  frame->close();
  // The question came on each close, with the edited name. No restores both moments, the second
  // with its two actions, and restores the name too.
  EXPECT_EQ(ui.Questions(), QStringList(2, "Save the changes to waves2?"));
  EXPECT_EQ(TimeLine().Count(), 2);
  EXPECT_EQ(TimeLine().s_moments[1].event.Count(), 2);
  EXPECT_EQ(project->timelines.NameOf(index), QStringLiteral("waves"));
}

TEST_F(TimeLineFormTest, OkClosesWithoutAskingAndKeepsTheChanges) {
  TTimeLineForm& form = Open();
  QPointer<QMdiSubWindow> frame = qobject_cast<QMdiSubWindow*>(form.parentWidget());
  // The two zeros answer the delete's questions, leaving one of the two moments.
  ui.ReplyNumbers(std::vector{0, 0});
  Child<QPushButton>(form, "DeleteBtn")->click();
  // OK keeps the edits and closes without a question; the deferred deletion run next then destroys
  // the frame.
  Child<QPushButton>(form, "OKBtn")->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(frame.isNull());
  EXPECT_TRUE(ui.Questions().isEmpty());
  EXPECT_EQ(TimeLine().Count(), 1);
}

}  // namespace
}  // namespace behaviour
