/*
 * Drives the event chooser dialog as a user would. Each event type's button either chooses at once
 * or opens a menu whose item, found by caption, picks a type and number that Chosen then reports.
 * The fixture's project supplies the object and trigger names the menus list. The static trigger
 * editor that one test sets is cleared again by the fixture's destructor. Choose is exercised
 * through a zero-delay timer that acts on the modal window once it is open.
 */
#include "behaviour/ui/Event_Chooser.h"

#include "behaviour/Behaviour_Records.h"
#include "model/Project.h"
#include "support/FormTesting.h"

#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace behaviour {
namespace {

using testing_support::LaidOutInFull;
using Choice = std::pair<std::int32_t, std::int32_t>;

// The item reached through the menu captions of `path` (submenus, then the item).
QAction* Item(QMenu* menu, const QStringList& path) {
  // Each caption is looked up in the current menu, and the loop does not stop early, so when
  // several items share a caption the last one wins. For {"Letters", "A-key"} the first pass finds
  // Letters and moves into its submenu, and the second pass returns A-key.
  for (int depth = 0; depth < path.size(); ++depth) {
    QAction* found = nullptr;
    for (QAction* action : menu->actions()) {
      if (action->text() == path[depth]) {
        found = action;
      }
    }
    // A caption with no match throws and names the caption, so the test fails with that caption
    // instead of going on with a null item.
    if (found == nullptr) {
      throw std::logic_error("no menu item " + path[depth].toStdString());
    }
    if (depth + 1 == path.size()) {
      return found;
    }
    menu = found->menu();
  }
  // Reached only with an empty path, since any other path returns or throws inside the loop.
  throw std::logic_error("empty menu path");
}

// Listed as a base so that record classes are registered before the fixture's members, the project
// among them, are built; bases are always initialised before members.
struct Registered {
  Registered() { RegisterRecordClasses(); }
};

// A game whose object and trigger lists have a deleted slot before the entries offered, and an
// object name with an ampersand, which a menu would otherwise take for a mnemonic.
class EventChooserTest : public ::testing::Test, Registered {
 protected:
  EventChooserTest() {
    project.objects.SetName(project.objects.Add(), QStringLiteral("wall"));
    project.objects.Delete(project.objects.Add());
    project.objects.SetName(project.objects.Add(), QStringLiteral("fish&chips"));
    project.triggers.Delete(project.triggers.Add());
    project.triggers.Add();
  }
  // Clears the static trigger editor so that a callback capturing a finished test's fixture and
  // locals is not left behind for later tests.
  ~EventChooserTest() override { TEventChooserForm::SetTriggerEditor({}); }

  // Declared before project so the reference binds to an object that already exists.
  std::unique_ptr<model::CProject> owned = std::make_unique<model::CProject>();
  model::CProject& project = *owned;
};

TEST_F(EventChooserTest, EveryTypeChoosesItsEventAndNumber) {
  struct Case {
    std::int32_t type;
    QStringList path;  // empty: the type's button chooses at once
    std::int32_t number;
  };
  // A collision's number is the object's index: 2, past wall at 0 and the deleted slot at 1. A
  // trigger's number is likewise its index: 1, past the deleted slot at 0. The collision caption
  // doubles the ampersand so the menu shows it literally.
  const Case cases[] = {
      {kEventCreate, {}, 0},
      {kEventDestroy, {}, 0},
      {kEventAlarm, {"Alarm 11"}, 11},
      {kEventStep, {"Begin Step"}, 1},
      {kEventCollision, {"fish&&chips"}, 2},
      {kEventKeyboard, {"Letters", "A-key"}, 65},
      {kEventMouse, {"Joystick 2", "Joystick 2 Button 8"}, 43},
      {kEventOther, {"User defined", "User 15"}, 25},
      {kEventDraw, {}, 0},
      {kEventKeyPress, {"<Any key>"}, 1},
      {kEventKeyRelease, {"Keypad", "Keypad /"}, 111},
      {kEventTrigger, {"Trigger1"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // A fresh form for each case, since every choice accepts and hides the dialog.
    TEventChooserForm form(project, true);
    form.show();
    // A type without choices has no menu, so a click on its button alone must accept.
    if (c.path.isEmpty()) {
      EXPECT_EQ(form.Menu(c.type), nullptr);
      form.TypeButton(c.type)->click();
    } else {
      ASSERT_NE(form.Menu(c.type), nullptr);
      // The button's own menu is the one Menu returns, so triggering an item in it is what the
      // user reaches from the button.
      EXPECT_EQ(form.TypeButton(c.type)->menu(), form.Menu(c.type));
      Item(form.Menu(c.type), c.path)->trigger();
    }
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.Chosen(), Choice(c.type, c.number));
  }
}

TEST_F(EventChooserTest, ChooseReturnsTheChoiceOrMinusOneWhenCancelled) {
  // Choose runs a modal loop, so the action is queued on a zero-delay timer that fires inside that
  // loop and looks for the visible chooser among the top-level windows.
  const auto answer = [](const std::function<void(TEventChooserForm&)>& act) {
    QTimer::singleShot(0, [act] {
      for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* form = qobject_cast<TEventChooserForm*>(window); form && form->isVisible()) {
          act(*form);
          return;
        }
      }
      ADD_FAILURE() << "the window did not open";
    });
  };
  answer([](TEventChooserForm& form) { Item(form.Menu(kEventStep), {"End Step"})->trigger(); });
  EXPECT_EQ(TEventChooserForm::Choose(project, true), Choice(kEventStep, 2));

  answer([](TEventChooserForm& form) { testing_support::Button(form, "Ca&ncel")->click(); });
  // Cancel and Escape both give type -1 with number 0, whether or not the chooser is in advanced
  // mode.
  EXPECT_EQ(TEventChooserForm::Choose(project, true), Choice(-1, 0));

  answer([](TEventChooserForm& form) { QTest::keyClick(&form, Qt::Key_Escape); });
  EXPECT_EQ(TEventChooserForm::Choose(project, false), Choice(-1, 0));
}

TEST_F(EventChooserTest, TheTriggerButtonIsThereInAdvancedModeOnly) {
  for (const bool advanced : {true, false}) {
    SCOPED_TRACE(advanced);
    TEventChooserForm form(project, advanced);
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Choose the Event to Add"));
    int shown = 0;
    for (const QPushButton* button : form.findChildren<QPushButton*>()) {
      // Cancel is left out of the count; advanced mode shows exactly one more button than basic
      // mode, 12 against 11.
      shown += button->isVisible() && button->text() != QStringLiteral("Ca&ncel") ? 1 : 0;
    }
    EXPECT_EQ(shown, advanced ? 12 : 11);
    // Outside advanced mode the trigger button and its menu are not created at all, rather than
    // merely hidden.
    EXPECT_EQ(form.TypeButton(kEventTrigger) != nullptr, advanced);
    EXPECT_EQ(form.Menu(kEventTrigger) != nullptr, advanced);
    EXPECT_TRUE(LaidOutInFull(form));
    if (advanced) {
      testing_support::SaveScreenshots(form, QStringLiteral("event-chooser"));
    }
  }
}

TEST_F(EventChooserTest, EditingTriggersCallsTheEditorAndOffersTheTriggersAfterwards) {
  int edits = 0;
  // The editor stands in for the trigger editing window: it counts its calls and adds a trigger
  // whose name holds an ampersand.
  TEventChooserForm::SetTriggerEditor([this, &edits] {
    ++edits;
    project.triggers.Get(project.triggers.Add())->i_name = QStringLiteral("door&window");
  });
  TEventChooserForm form(project, true);
  form.show();
  QMenu* menu = form.Menu(kEventTrigger);
  Item(menu, {"Add/Modify Triggers..."})->trigger();
  // Pending events run before the check, so the count holds whether the editor is called at once
  // or from the event queue.
  QCoreApplication::processEvents();
  EXPECT_EQ(edits, 1);
  EXPECT_TRUE(form.isVisible()) << "editing triggers chooses nothing";
  // A result of 0 means the dialog has been neither accepted nor rejected.
  EXPECT_EQ(form.result(), 0);

  // The menu is refilled in place, so the pointer taken before editing now also lists the new
  // trigger, numbered 2 after Trigger1.
  EXPECT_EQ(form.Menu(kEventTrigger), menu) << "the button keeps its menu";
  QStringList captions;
  for (const QAction* action : menu->actions()) {
    if (!action->isSeparator()) {
      captions << action->text();
    }
  }
  EXPECT_EQ(captions, (QStringList{"Trigger1", "door&&window", "Add/Modify Triggers..."}));
  Item(menu, {"door&&window"})->trigger();
  EXPECT_EQ(form.Chosen(), Choice(kEventTrigger, 2));
}

// Uses its own empty project, not the fixture's. Collision is disabled with no object to collide
// with, while the trigger button stays usable.
TEST(EventChooser, AGameWithoutObjectsHasNoCollisionToChoose) {
  RegisterRecordClasses();
  const model::CProject project;
  TEventChooserForm form(project, true);
  form.show();
  EXPECT_FALSE(form.TypeButton(kEventCollision)->isEnabled());
  EXPECT_TRUE(form.TypeButton(kEventAlarm)->isEnabled());
  EXPECT_TRUE(form.TypeButton(kEventTrigger)->isEnabled()) << "triggers can be added from it";
  EXPECT_TRUE(LaidOutInFull(form));
}

}  // namespace
}  // namespace behaviour
