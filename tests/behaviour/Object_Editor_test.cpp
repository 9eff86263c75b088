/*
 * Drives CObjectEditor over a project holding two objects, ball and wall, and checks its event
 * list (order, selection, adding, changing, duplicating, deleting after a question, purging), its
 * action list (clipboard commands, palette and drag-and-drop insertion, editing in place) and its
 * property setters. A RecordingUi installed through ScopedUi records the messages and yes/no
 * questions the editor raises and hands back scripted replies, so each test can read what the user
 * would have seen. Editor calls change the ball's CObject in place, so assertions read the object
 * directly as well as through the editor.
 */
#include "behaviour/Object_Editor.h"

#include "behaviour/Behaviour_Records.h"
#include "behaviour/Event_Names.h"
#include "behaviour/Object_Class.h"
#include "model/Project.h"
#include "platform/Platform_RecordingUi.h"

#include <gtest/gtest.h>

namespace behaviour {
namespace {

using REntry = CObjectEditor::REntry;

// Actions without definitions are enough here: each is told apart by its action id.
struct ObjectEditorTest : ::testing::Test {
  platform::RecordingUi ui;
  // ScopedUi is built after the recorder and installs it for the fixture's lifetime, so the
  // editor's prompts go to `ui`.
  platform::ScopedUi scoped{ui};
  std::unique_ptr<model::CProject> project;
  int ball = -1;
  int wall = -1;
  // These are the editors handed a newly added action: accept keeps the action, while refuse makes
  // the list drop it again, as the palette test shows.
  TActionEditor accept = [](CAction&) { return true; };
  TActionEditor refuse = [](CAction&) { return false; };

  // Registration runs once for the whole suite, before any SetUp.
  static void SetUpTestSuite() { RegisterRecordClasses(); }

  void SetUp() override {
    project = std::make_unique<model::CProject>();
    ball = project->objects.Add();
    wall = project->objects.Add();
    // ActionClipboard is reached through a free function rather than the project, so it is emptied
    // here to keep one test's copied actions out of the next.
    ActionClipboard().Clear();
  }

  CObject& Ball() { return *project->objects.GetAs<CObject>(ball); }
  static std::vector<int> Ids(const CEvent& event) {
    std::vector<int> ids;
    for (const CAction& a : event.e_actions) {
      ids.push_back(a.act_id);
    }
    return ids;
  }
  static void Fill(CEvent& event, std::vector<int> ids) {
    // Clearing first makes Fill replace the event's actions rather than append to them.
    event.Clear();
    for (const int id : ids) {
      // Each action gets its id from the list; the first argument is the same for all of them.
      event.Add(1, id);
    }
  }
};

TEST_F(ObjectEditorTest, TheEventListKeepsItsOrderAndSelection) {
  Fill(*Ball().GetEventDirect(kEventStep, 0), {1});
  Fill(*Ball().GetEventDirect(kEventCollision, wall), {2});
  Ball().GetEventDirect(kEventCreate, 0);  // no actions: not listed
  CObjectEditor editor(*project, ball);
  // Only events with actions are listed, here step before the collision with wall, and the first
  // entry starts selected.
  EXPECT_EQ(editor.Events(), (std::vector<REntry>{{kEventStep, 0}, {kEventCollision, wall}}));
  EXPECT_EQ(editor.SelectedEvent(), 0);

  editor.SelectEvent(1);
  // The new create event goes to the top of the list, and the selection follows it to index 0.
  EXPECT_EQ(editor.AddEvent(kEventCreate, 0), 0);
  EXPECT_EQ(editor.SelectedEvent(), 0);
  // AddEvent returns -1 when the event is already listed, and the list stays at three entries.
  EXPECT_EQ(editor.AddEvent(kEventCreate, 0), -1) << "the same event twice";
  EXPECT_EQ(editor.Events().size(), 3u);
  EXPECT_FALSE(editor.IsChanged()) << "an event without actions changes nothing yet";

  // Step becomes Create: Create is listed, so nothing happens.
  editor.SelectEvent(1);
  editor.ChangeEvent(kEventCreate, 0);
  EXPECT_EQ(Ids(*Ball().GetEventDirect(kEventStep, 0)), (std::vector<int>{1}));
  // Step becomes Alarm 3, keeping its actions; the step event is gone.
  editor.ChangeEvent(kEventAlarm, 3);
  // Alarm 3 takes the step event's place at index 1 and stays selected, giving the order create,
  // alarm 3, collision.
  EXPECT_EQ(editor.Events(),
            (std::vector<REntry>{{kEventCreate, 0}, {kEventAlarm, 3}, {kEventCollision, wall}}));
  EXPECT_EQ(editor.SelectedEvent(), 1);
  EXPECT_TRUE(Ball().GetEventDirect(kEventStep, 0)->Empty());
  EXPECT_EQ(Ids(*Ball().GetEventDirect(kEventAlarm, 3)), (std::vector<int>{1}));
  EXPECT_TRUE(editor.IsChanged());
  // DuplicateEvent copies the selected alarm's actions into a new draw event and leaves the alarm
  // unchanged.
  editor.DuplicateEvent(kEventDraw, 0);
  EXPECT_EQ(editor.Events().size(), 4u);
  EXPECT_EQ(Ids(*Ball().GetEventDirect(kEventDraw, 0)), (std::vector<int>{1}));
  EXPECT_EQ(Ids(*Ball().GetEventDirect(kEventAlarm, 3)), (std::vector<int>{1}));

  // Deleting asks only for an event with actions.
  editor.SelectEvent(0);
  // The create event has no actions, so it is removed without a question.
  editor.DeleteEvent();
  EXPECT_TRUE(ui.Questions().isEmpty());
  // Replies are used in order: the next delete, of alarm 3, is answered no and keeps the list at
  // three, and the one after is answered yes.
  ui.ReplyYesNo(false).ReplyYesNo(true);
  editor.DeleteEvent();
  EXPECT_EQ(editor.Events().size(), 3u);
  editor.DeleteEvent();
  EXPECT_EQ(editor.Events(), (std::vector<REntry>{{kEventCollision, wall}, {kEventDraw, 0}}));
  // Exactly two questions were asked, both with the same text.
  EXPECT_EQ(ui.Questions(),
            QStringList(2, "Are you sure you want to remove the event with all its actions?"));

  // A collision with an object that is deleted goes when the window is activated again.
  editor.SelectEvent(1);
  // The collision with the deleted wall stays listed until Purge; the selected draw event moves up
  // to index 0 and remains selected.
  project->objects.Delete(wall);
  editor.Purge();
  EXPECT_EQ(editor.Events(), (std::vector<REntry>{{kEventDraw, 0}}));
  EXPECT_EQ(editor.SelectedEvent(), 0);
}

TEST_F(ObjectEditorTest, ClipboardCommandsWorkOnTheSelection) {
  Fill(*Ball().GetEventDirect(kEventStep, 0), {1, 2, 3, 4});
  CObjectEditor editor(*project, ball);
  CActionList& list = editor.Actions();
  list.SetCurrent(1);
  list.SetSelected(3, true);
  list.Copy();
  EXPECT_EQ(Ids(ActionClipboard()), (std::vector<int>{2, 4}));
  // Delete removes both selected actions and keeps current at 1, which is now action 3.
  list.Delete();
  EXPECT_EQ(Ids(*list.Event()), (std::vector<int>{1, 3}));
  EXPECT_EQ(list.Current(), 1);
  // Three actions pasted with no current line go to the end, in their order.
  Fill(ActionClipboard(), {7, 8, 9});
  list.SetCurrent(-1);
  list.Paste();
  EXPECT_EQ(Ids(*list.Event()), (std::vector<int>{1, 3, 7, 8, 9}));
  EXPECT_EQ(list.Current(), 2) << "the first pasted line";
  list.SetCurrent(0);
  list.Cut();
  EXPECT_EQ(Ids(ActionClipboard()), (std::vector<int>{1}));
  EXPECT_EQ(Ids(*list.Event()), (std::vector<int>{3, 7, 8, 9}));
  list.SelectAll();
  EXPECT_EQ(list.Selected().size(), 4u);
  list.Clear();
  EXPECT_TRUE(list.Event()->Empty());
  // Clearing the list empties the event, and the editor counts as changed.
  EXPECT_TRUE(editor.IsChanged());
}

TEST_F(ObjectEditorTest, PaletteActionsAreEditedAtOnceAndGoWhenCancelled) {
  CObjectEditor editor(*project, ball);
  // With no event yet, the editor shows a message instead of adding the action.
  editor.Actions().AddAction(1, 5, accept);
  EXPECT_EQ(ui.Messages(), QStringList{QStringLiteral(
                               "You need to select or add an event before you can add actions.")});
  editor.AddEvent(kEventCreate, 0);
  CActionList& list = editor.Actions();
  list.AddAction(1, 5, accept);
  // Each palette action goes to its editor at once, and the refused action 6 leaves no trace.
  list.AddAction(1, 6, refuse);
  list.DropAction(0, 1, 7, accept);
  EXPECT_EQ(list.Current(), 0);
  list.DropAction(1, 1, 8, refuse);
  EXPECT_EQ(Ids(*list.Event()), (std::vector<int>{7, 5}));
  EXPECT_TRUE(editor.IsChanged());
  int edited = 0;
  list.SetCurrent(1);
  // EditCurrent calls the callback once on the current action, which is 5, and here reports true.
  EXPECT_TRUE(list.EditCurrent([&](CAction& a) { return ++edited, a.act_id == 5; }));
  EXPECT_EQ(edited, 1);
}

TEST_F(ObjectEditorTest, DraggedLinesMoveOrWithAltCopy) {
  Fill(*Ball().GetEventDirect(kEventStep, 0), {1, 2, 3});
  CObjectEditor editor(*project, ball);
  CActionList& list = editor.Actions();
  // The first line dragged to the end of its own list moves there.
  list.DropLine(3, *list.Event(), 0, false, {});
  EXPECT_EQ(Ids(*list.Event()), (std::vector<int>{2, 3, 1}));
  EXPECT_EQ(list.Current(), 2);
  // The last line dragged to the top.
  list.DropLine(0, *list.Event(), 2, false, {});
  EXPECT_EQ(Ids(*list.Event()), (std::vector<int>{1, 2, 3}));

  // To another object's window: moved, and that window told; with Alt copied.
  Fill(*project->objects.GetAs<CObject>(wall)->GetEventDirect(kEventCreate, 0), {9});
  CObjectEditor other(*project, wall);
  int told = 0;
  other.Actions().DropLine(1, *list.Event(), 0, false, [&] { ++told; });
  other.Actions().DropLine(0, *list.Event(), 0, true, [&] { ++told; });
  EXPECT_EQ(Ids(*other.Actions().Event()), (std::vector<int>{2, 9, 1}));
  EXPECT_EQ(Ids(*list.Event()), (std::vector<int>{2, 3}));
  // The callback ran once over the two drops.
  EXPECT_EQ(told, 1);
}

TEST_F(ObjectEditorTest, PropertiesChangeOnlyWhenTheyDifferAndParentsMayNotLoop) {
  CObjectEditor editor(*project, ball);
  editor.SetSolid(false);
  editor.SetDepth(0);
  editor.Rename(project->objects.NameOf(ball));
  // Setting values equal to what the object already holds, including its current name, leaves the
  // editor unchanged.
  EXPECT_FALSE(editor.IsChanged());
  project->objects.GetAs<CObject>(wall)->o_parent = ball;
  // Wall already has ball as its parent, so making wall the ball's parent is refused with a
  // message and ball keeps kNoParent.
  editor.SetParent(wall);
  EXPECT_EQ(ui.Messages(), QStringList{QStringLiteral("This will create a loop in parents.")});
  EXPECT_EQ(Ball().o_parent, kNoParent);
  // The editor still counts as changed after the refused parent.
  EXPECT_TRUE(editor.IsChanged());
  editor.Rename(QStringLiteral("hero"));
  EXPECT_EQ(editor.Title(), QStringLiteral("Object Properties: hero"));
  // NewSprite adds a sprite to the project and assigns its index to the object.
  const int sprite = editor.NewSprite();
  EXPECT_TRUE(project->sprites.Exists(sprite));
  EXPECT_EQ(Ball().o_spriteindex, sprite);
  // Restore puts back the sprite index and name the object had when the editor opened.
  editor.Restore();
  EXPECT_EQ(Ball().o_spriteindex, -1);
  EXPECT_EQ(project->objects.NameOf(ball), QStringLiteral("object0"));
}

}  // namespace
}  // namespace behaviour
