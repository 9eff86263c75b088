/*
 * Drives CTimeLineEditor through a recording UI that answers number prompts and yes/no questions
 * from queued replies and keeps every message shown. This lets each command's dialog, refusals and
 * effect on the project's time line be checked. The fixture builds a project with one time line of
 * moments 0, 5 and 10 and clears its changed flag, so only editor commands mark it changed. Tests
 * check the dialog defaults taken from the selected moment and the moments and selection after
 * each command. They also check that the action list always shows the selected moment's event, and
 * that Restore returns the time line and name from the opening.
 */
#include "behaviour/TimeLine_Editor.h"

#include "behaviour/Behaviour_Records.h"
#include "behaviour/TimeLine_Class.h"
#include "model/Project.h"
#include "platform/Platform_RecordingUi.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace behaviour {
namespace {

using What = platform::RecordingUi::What;

constexpr int kMax = std::numeric_limits<int>::max();

// A time line of moments 0, 5 and 10; each moment's one action has the step + 1 as its id, so
// merged actions show where they came from.
struct TimeLineEditorTest : ::testing::Test {
  platform::RecordingUi ui;
  // ScopedUi installs the recording UI for the fixture's lifetime, so the editor's prompts reach
  // it rather than real dialogs.
  platform::ScopedUi scoped{ui};
  std::unique_ptr<model::CProject> project;
  int index = -1;

  // Record classes are registered once for the whole suite, before any test's SetUp runs.
  static void SetUpTestSuite() { RegisterRecordClasses(); }

  void SetUp() override {
    project = std::make_unique<model::CProject>();
    index = project->timelines.Add();
    project->timelines.SetName(index, QStringLiteral("waves"));
    for (const int step : {0, 5, 10}) {
      // Each moment gets one action with id step + 1, giving ids 1, 6 and 11.
      TimeLine().s_moments.push_back({step, {}});
      TimeLine().s_moments.back().event.Add(1, step + 1);
    }
    // Building the moments must not count as an edit, so tests can expect IsChanged and Changed to
    // stay false until a command runs.
    project->timelines.SetChanged(false);
    // The action clipboard is shared, so it is emptied to keep one test's copies out of the next.
    ActionClipboard().Clear();
  }

  CTimeLine& TimeLine() { return *project->timelines.GetAs<CTimeLine>(index); }

  // "step[ids]" per moment, e.g. "0[1,6] 10[11]".
  QString Moments() {
    QStringList moments;
    for (const CTimeLine::Moment& m : TimeLine().s_moments) {
      QStringList ids;
      for (const CAction& a : m.event.e_actions) {
        ids << QString::number(a.act_id);
      }
      moments << QStringLiteral("%1[%2]").arg(m.step).arg(ids.join(QLatin1Char(',')));
    }
    return moments.join(QLatin1Char(' '));
  }

  // The action list must show the selected moment's event, never one the time line let go.
  static void ExpectListFollowsSelection(CTimeLineEditor& editor) {
    // Compared as pointers: the list must hold the very event of the selected moment. With no
    // selection (-1), both sides are null.
    EXPECT_EQ(editor.Actions().Event(), editor.TimeLine().MomentEvent(editor.SelectedMoment()));
  }
};

TEST_F(TimeLineEditorTest, OpeningDropsEmptyMomentsAndSelectsTheFirst) {
  // An empty moment at step 3 is slipped in at index 1 before the editor opens.
  TimeLine().s_moments.insert(TimeLine().s_moments.begin() + 1, {3, {}});
  CTimeLineEditor editor(*project, index);
  EXPECT_EQ(editor.MomentTexts(), (QStringList{"Step 0", "Step 5", "Step 10"}));
  EXPECT_EQ(editor.SelectedMoment(), 0);
  ExpectListFollowsSelection(editor);
  EXPECT_EQ(editor.Title(), QStringLiteral("Time Line Properties: waves"));
  EXPECT_FALSE(editor.IsChanged());
  EXPECT_FALSE(project->timelines.Changed()) << "cleaning up at opening is no edit";

  // Renaming to the current name is no change. Only a different name updates the title and marks
  // both the editor and the project changed.
  editor.Rename(QStringLiteral("waves"));
  EXPECT_FALSE(editor.IsChanged());
  editor.Rename(QStringLiteral("tides"));
  EXPECT_EQ(editor.Title(), QStringLiteral("Time Line Properties: tides"));
  EXPECT_TRUE(editor.IsChanged());
  EXPECT_TRUE(project->timelines.Changed());
}

struct DialogCase {
  const char* command;
  std::function<void(CTimeLineEditor&)> run;
  QString title;
  QStringList labels;
  std::vector<int> values;
};

TEST_F(TimeLineEditorTest, EveryCommandAsksItsDialogWithTheSelectedMomentAsDefault) {
  const QString from = QStringLiteral("From moment:");
  const QString till = QStringLiteral("Till moment:");
  const std::vector<DialogCase> cases = {
      {"add", &CTimeLineEditor::AddMoment, "Adding a Moment", {"Indicate the moment:"}, {11}},
      {"change",
       &CTimeLineEditor::ChangeMoment,
       "Changing a Moment",
       {"Indicate new moment:"},
       {10}},
      {"delete", &CTimeLineEditor::DeleteMoments, "Deleting Moments", {from, till}, {10, 10}},
      {"duplicate",
       &CTimeLineEditor::DuplicateMoments,
       "Duplicate Moments",
       {from, till, "To moment:"},
       {10, 10, 11}},
      {"shift",
       &CTimeLineEditor::ShiftMoments,
       "Shift Moments",
       {from, till, "To moment:"},
       {10, 10, 11}},
      {"merge", &CTimeLineEditor::MergeMoments, "Merging Moments", {from, till}, {10, 10}},
      {"spread",
       &CTimeLineEditor::SpreadMoments,
       "Spread Moments",
       {from, till, "Percentage:"},
       {10, 10, 100}},
  };
  for (const DialogCase& c : cases) {
    SCOPED_TRACE(c.command);
    // Each case gets a cleared history and a fresh editor with the last moment, step 10, selected.
    // The single queued empty reply cancels the dialog.
    ui.Clear();
    CTimeLineEditor editor(*project, index);
    editor.SelectMoment(2);
    ui.ReplyNumbers(std::nullopt);
    c.run(editor);
    ASSERT_EQ(ui.History().size(), 1u);
    const auto& shown = ui.History().front();
    EXPECT_EQ(shown.what, What::PromptNumbers);
    EXPECT_EQ(shown.text, c.title);
    QStringList labels;
    std::vector<int> values;
    for (const auto& field : shown.fields) {
      labels << field.label;
      values.push_back(field.value);
      // Any 32-bit number can be typed; the commands themselves say what they refuse.
      EXPECT_EQ(field.minimum, std::numeric_limits<int>::min());
      EXPECT_EQ(field.maximum, kMax);
    }
    EXPECT_EQ(labels, c.labels);
    // Defaults come from step 10: Add and the "To moment" field of Duplicate and Shift offer the
    // next step, 11. Every other moment field offers 10, and Spread offers 100 percent.
    EXPECT_EQ(values, c.values);
    EXPECT_EQ(Moments(), QStringLiteral("0[1] 5[6] 10[11]")) << "cancelled";
    EXPECT_FALSE(editor.IsChanged());
  }
}

TEST_F(TimeLineEditorTest, WithoutASelectionTheDialogsStartAtZero) {
  TimeLine().Clear();
  CTimeLineEditor editor(*project, index);
  // Two cancelling replies are queued for three commands. ChangeMoment asks nothing on an empty
  // time line, so exactly two dialogs are recorded.
  ui.ReplyNumbers(std::nullopt).ReplyNumbers(std::nullopt);
  editor.AddMoment();
  editor.ShiftMoments();
  editor.ChangeMoment();  // nothing to change: no dialog
  ASSERT_EQ(ui.History().size(), 2u);
  EXPECT_EQ(ui.History()[0].fields[0].value, 0);
  EXPECT_EQ(ui.History()[1].fields[0].value, 0);
  // With no selection, the range fields start at 0 and Shift's "To moment" field at 1, one past
  // it.
  EXPECT_EQ(ui.History()[1].fields[2].value, 1);
}

TEST_F(TimeLineEditorTest, TheDefaultAfterTheLastPossibleStepStaysWithin32Bits) {
  TimeLine().s_moments.back().step = kMax;
  CTimeLineEditor editor(*project, index);
  editor.SelectMoment(2);
  ui.ReplyNumbers(std::nullopt);
  editor.AddMoment();
  // Step + 1 for a moment at kMax would overflow, so the offered default stays at kMax.
  EXPECT_EQ(ui.History().front().fields[0].value, kMax);
}

TEST_F(TimeLineEditorTest, AddingSelectsTheMomentAndAddsOnlyANewOne) {
  CTimeLineEditor editor(*project, index);
  // Adding an existing step only selects it: step 5 is at index 1, and nothing changes.
  ui.ReplyNumbers(std::vector{5});
  editor.AddMoment();
  EXPECT_EQ(editor.SelectedMoment(), 1) << "moment 5 exists";
  EXPECT_EQ(Moments(), QStringLiteral("0[1] 5[6] 10[11]"));
  EXPECT_FALSE(editor.IsChanged());

  ui.ReplyNumbers(std::vector{-1});
  editor.AddMoment();
  EXPECT_EQ(ui.Messages(), QStringList{"Moments cannot be negative."});
  EXPECT_FALSE(editor.IsChanged());

  ui.ReplyNumbers(std::vector{7});
  editor.AddMoment();
  EXPECT_EQ(editor.MomentTexts(), (QStringList{"Step 0", "Step 5", "Step 7", "Step 10"}));
  EXPECT_EQ(editor.SelectedMoment(), 2);
  ExpectListFollowsSelection(editor);
  EXPECT_TRUE(editor.IsChanged());
  EXPECT_TRUE(project->timelines.Changed());
  // All three queued replies were consumed, one per AddMoment.
  EXPECT_EQ(ui.UnusedReplies(), 0);
}

TEST_F(TimeLineEditorTest, ChangingMovesTheActionsAndRefusesWhatWouldClash) {
  CTimeLineEditor editor(*project, index);
  // The editor opens with moment 0 selected, so every reply here tries to move step 0.
  const struct {
    int newstep;
    QStringList messages;
  } refused[] = {
      {0, {}},  // its own step: nothing to do, nothing to say
      {10, {"New moment already exists."}},
      {-3, {"Moments cannot be negative."}},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.newstep);
    ui.Clear();
    ui.ReplyNumbers(std::vector{r.newstep});
    editor.ChangeMoment();
    EXPECT_EQ(ui.Messages(), r.messages);
    EXPECT_EQ(Moments(), QStringLiteral("0[1] 5[6] 10[11]"));
    EXPECT_EQ(editor.SelectedMoment(), 0);
    EXPECT_FALSE(editor.IsChanged());
  }
  ui.ReplyNumbers(std::vector{20});
  editor.ChangeMoment();
  // Step 0's action (id 1) moves to step 20, which sorts last, so the selection follows it to
  // index 2.
  EXPECT_EQ(Moments(), QStringLiteral("5[6] 10[11] 20[1]"));
  EXPECT_EQ(editor.SelectedMoment(), 2);
  ExpectListFollowsSelection(editor);
  EXPECT_TRUE(editor.IsChanged());
}

struct RangeCase {
  const char* name;
  std::function<void(CTimeLineEditor&)> run;
  std::vector<int> reply;
  int selectedBefore;
  QString moments;
  int selectedAfter;
  QStringList messages = {};
};

TEST_F(TimeLineEditorTest, RangeCommandsChangeTheMomentsAndSelectWhereTheChangeIs) {
  const QString unchanged = QStringLiteral("0[1] 5[6] 10[11]");
  const QString negative = QStringLiteral("Moments cannot be negative.");
  const auto del = &CTimeLineEditor::DeleteMoments;
  const auto dup = &CTimeLineEditor::DuplicateMoments;
  const auto shift = &CTimeLineEditor::ShiftMoments;
  const auto merge = &CTimeLineEditor::MergeMoments;
  const auto spread = &CTimeLineEditor::SpreadMoments;
  // Changed ranges move the selection. Delete selects the line now at the first deleted index, or
  // the new last line, or -1 once empty. Duplicate selects the first copy and Shift the moved
  // moment. Merge and Spread select the moment at the range start, even when the moments stay as
  // they were (merge one moment, spread by 100). Refused commands and empty Delete, Duplicate or
  // Shift ranges keep the selection. Duplicating 5..10 to kMax is refused because step 10 would
  // land 5 past kMax.
  const std::vector<RangeCase> cases = {
      {"delete the middle", del, {3, 7}, 2, "0[1] 10[11]", 1},
      {"delete from a negative step", del, {-5, 0}, 2, "5[6] 10[11]", 0},
      {"delete the last: the new last line", del, {10, 10}, 2, "0[1] 5[6]", 1},
      {"delete everything", del, {0, 10}, 1, "", -1},
      {"delete an empty range", del, {3, 4}, 1, unchanged, 1},
      {"duplicate to later steps", dup, {0, 5, 20}, 0, "0[1] 5[6] 10[11] 20[1] 25[6]", 3},
      {"duplicate onto existing moments", dup, {5, 10, 0}, 2, "0[1,6] 5[6,11] 10[11]", 0},
      {"duplicate an empty range", dup, {3, 4, 20}, 0, unchanged, 0},
      {"duplicate below zero", dup, {5, 5, -1}, 0, unchanged, 0, {negative}},
      {"duplicate past 32 bits",
       dup,
       {5, 10, kMax},
       0,
       unchanged,
       0,
       {"Moments cannot be larger than 2147483647."}},
      {"shift onto a moment", shift, {0, 0, 10}, 0, "5[6] 10[1,11]", 1},
      {"shift below zero", shift, {5, 10, -1}, 1, unchanged, 1, {negative}},
      {"shift an empty range", shift, {6, 7, 20}, 1, unchanged, 1},
      {"merge into the first", merge, {0, 5}, 2, "0[1,6] 10[11]", 0},
      {"merge into a new moment", merge, {6, 10}, 0, "0[1] 5[6] 6[11]", 2},
      {"merge one moment", merge, {5, 5}, 0, unchanged, 1},
      {"spread by half", spread, {0, 10, 50}, 2, "0[1] 2[6] 5[11]", 0},
      {"spread by a negative percentage",
       spread,
       {0, 10, -1},
       2,
       unchanged,
       2,
       {"Percentage cannot be negative."}},
      {"spread by 100", spread, {0, 10, 100}, 2, unchanged, 0},
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp runs again so each case gets a new project holding the three moments; the previous
    // project is released when the pointer is replaced.
    SetUp();
    ui.Clear();
    CTimeLineEditor editor(*project, index);
    editor.SelectMoment(c.selectedBefore);
    ui.ReplyNumbers(c.reply);
    c.run(editor);
    EXPECT_EQ(Moments(), c.moments);
    EXPECT_EQ(editor.SelectedMoment(), c.selectedAfter);
    ExpectListFollowsSelection(editor);
    EXPECT_EQ(ui.Messages(), c.messages);
    EXPECT_EQ(editor.IsChanged(), c.moments != unchanged) << "a refused change marks nothing";
    EXPECT_EQ(project->timelines.Changed(), editor.IsChanged());
  }
}

TEST_F(TimeLineEditorTest, SpreadingPast32BitsIsRefusedWithAReason) {
  // With the last step at 1000, spreading 0..1000 by kMax percent goes far beyond 2147483647, so
  // it is refused with a message and nothing moves.
  TimeLine().s_moments.back().step = 1000;
  CTimeLineEditor editor(*project, index);
  ui.ReplyNumbers(std::vector{0, 1000, kMax});
  editor.SpreadMoments();
  EXPECT_EQ(ui.Messages(), QStringList{"Moments cannot be larger than 2147483647."});
  EXPECT_EQ(Moments(), QStringLiteral("0[1] 5[6] 1000[11]"));
  EXPECT_FALSE(editor.IsChanged());
}

TEST_F(TimeLineEditorTest, ClearingAsksFirst) {
  CTimeLineEditor editor(*project, index);
  // A "no" leaves every moment in place; the following "yes" clears them all and leaves nothing
  // selected.
  ui.ReplyYesNo(false);
  editor.ClearMoments();
  EXPECT_EQ(Moments(), QStringLiteral("0[1] 5[6] 10[11]"));
  EXPECT_FALSE(editor.IsChanged());
  ui.ReplyYesNo(true);
  editor.ClearMoments();
  EXPECT_EQ(Moments(), QString());
  EXPECT_EQ(editor.SelectedMoment(), -1);
  ExpectListFollowsSelection(editor);
  EXPECT_TRUE(editor.IsChanged());
  editor.ClearMoments();
  EXPECT_EQ(ui.Questions(), QStringList(2, "Are you sure you want to remove all moments?"))
      << "nothing left to clear: no third question";
}

TEST_F(TimeLineEditorTest, ActionsGoToTheSelectedMoment) {
  TimeLine().Clear();
  CTimeLineEditor editor(*project, index);
  // This action editor accepts without editing anything, so AddAction only has to place the
  // action.
  const TActionEditor accept = [](CAction&) { return true; };
  // With no moment there is nowhere to put the action, so the editor says so and nothing changes.
  editor.Actions().AddAction(1, 40, accept);
  EXPECT_EQ(ui.Messages(),
            QStringList{"You need to select or add a moment before you can add actions."});
  EXPECT_FALSE(editor.IsChanged());
  ui.ReplyNumbers(std::vector{3});
  editor.AddMoment();
  // AddMoment selected the new moment 3, so the action with id 40 lands there.
  editor.Actions().AddAction(1, 40, accept);
  EXPECT_EQ(Moments(), QStringLiteral("3[40]"));
  EXPECT_TRUE(editor.IsChanged());
}

TEST_F(TimeLineEditorTest, RestoreGivesBackTheTimeLineAndNameOfTheOpening) {
  TimeLine().s_moments.push_back({12, {}});  // empty: gone at opening, and not brought back
  CTimeLineEditor editor(*project, index);
  editor.Rename(QStringLiteral("tides"));
  // Replies are consumed in order: 0 and 5 for the merge, then 20 for the add.
  ui.ReplyNumbers(std::vector{0, 5}).ReplyNumbers(std::vector{20});
  editor.MergeMoments();
  editor.AddMoment();
  editor.SelectMoment(0);
  editor.Actions().Clear();
  // The merge put ids 1 and 6 at step 0, and Actions().Clear() then emptied that selected moment.
  // Restore must undo both, along with the new empty step 20.
  ASSERT_EQ(Moments(), QStringLiteral("0[] 10[11] 20[]"));
  editor.Restore();
  // Restore brings back the moments as cleaned up at opening, so step 12 stays gone; it also
  // brings back the name "waves".
  EXPECT_EQ(Moments(), QStringLiteral("0[1] 5[6] 10[11]"));
  EXPECT_EQ(project->timelines.NameOf(index), QStringLiteral("waves"));
  ExpectListFollowsSelection(editor);
}

}  // namespace
}  // namespace behaviour
