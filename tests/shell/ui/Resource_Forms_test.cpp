/*
 * Tests the export and import resource windows: how their check boxes and All/None buttons map to
 * part sets, and the static Ask calls, which show a modal window and report whether it was
 * accepted. Ask blocks in its own event loop, so each test first queues the user's answer with
 * WhenShown, then calls Ask. The queued function then finds the open window and clicks, accepts or
 * rejects it. The import test also shows that the RImportChoice passed as the last choice carries
 * the conflict rule and the group box into the next import, and that Cancel leaves it as it was.
 */
#include "shell/ui/Resource_Forms.h"

#include "support/FormTesting.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace shell {
namespace {

using testing_support::Child;

// Builds a part set with only the listed bits set, so expectations read as lists; an empty list
// gives the empty set.
TResourceParts Only(std::initializer_list<EResourcePart> parts) {
  TResourceParts chosen;
  for (const EResourcePart part : parts) {
    chosen.set(part);
  }
  return chosen;
}

// Answers the next modal window once the event loop runs it.
template <typename Form, typename Answer>
void WhenShown(Answer answer) {
  // A zero-delay single shot runs only once an event loop turns, which here is the modal loop that
  // Ask starts, so the window is already the active modal widget. ASSERT_NE inside the lambda
  // returns only from the lambda, so the answer is skipped if no window of type Form is up.
  QTimer::singleShot(0, [answer] {
    auto* form = qobject_cast<Form*>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    answer(*form);
  });
}

TEST(ResourceForms, TheExportWindowTicksEveryBoxAndSelectsAllOrNone) {
  TExportForm form;
  form.show();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Exporting Resources"));
  EXPECT_TRUE(testing_support::LaidOutInFull(form));
  // A fresh export window ticks every box; set() with no arguments turns on every bit.
  EXPECT_EQ(form.Boxes().Parts(), TResourceParts().set());
  Child<QPushButton>(form, "NoneBtn")->click();
  EXPECT_EQ(form.Boxes().Parts(), TResourceParts());
  Child<QCheckBox>(form, "TimelinesCheck")->click();
  Child<QCheckBox>(form, "HelpCheck")->click();
  // The two clicks show that "TimelinesCheck" stands for kPartTimeLines and "HelpCheck" for
  // kPartGameInfo.
  EXPECT_EQ(form.Boxes().Parts(), Only({kPartTimeLines, kPartGameInfo}));
  Child<QPushButton>(form, "AllBtn")->click();
  EXPECT_EQ(form.Boxes().Parts(), TResourceParts().set());
  testing_support::SaveScreenshots(form, QStringLiteral("export-resources"));

  TResourceParts parts;
  WhenShown<TExportForm>([](TExportForm& shown) {
    Child<QCheckBox>(shown, "SettingsCheck")->click();
    shown.accept();
  });
  // parts is empty here, so the window opens with every box clear and the single click leaves only
  // settings.
  EXPECT_TRUE(TExportForm::Ask(parts, nullptr));
  EXPECT_EQ(parts, Only({kPartSettings})) << "starts from the parts given";
  WhenShown<TExportForm>([](TExportForm& shown) { shown.reject(); });
  // Rejecting returns false and leaves parts as the accepted call wrote it.
  EXPECT_FALSE(TExportForm::Ask(parts, nullptr));
  EXPECT_EQ(parts, Only({kPartSettings}));
}

TEST(ResourceForms, TheImportWindowOffersWhatTheFileHoldsAndKeepsTheRule) {
  RImportChoice last;
  RImportChoice choice;
  // The file holds three parts; the boxes of the rest are disabled and stay clear even after All.
  choice.available = Only({kPartSprites, kPartRooms, kPartSettings});
  choice.chosen = choice.available;
  WhenShown<TImportForm>([](TImportForm& shown) {
    EXPECT_EQ(shown.windowTitle(), QStringLiteral("Importing Resources"));
    EXPECT_TRUE(testing_support::LaidOutInFull(shown));
    EXPECT_FALSE(Child<QCheckBox>(shown, "ObjectsCheck")->isEnabled());
    EXPECT_TRUE(Child<QCheckBox>(shown, "RoomsCheck")->isChecked());
    EXPECT_TRUE(Child<QRadioButton>(shown, "LastChangedBtn")->isChecked()) << "the first default";
    Child<QPushButton>(shown, "NoneBtn")->click();
    Child<QPushButton>(shown, "AllBtn")->click();
    EXPECT_FALSE(Child<QCheckBox>(shown, "ObjectsCheck")->isChecked()) << "not in the file";
    Child<QCheckBox>(shown, "RoomsCheck")->click();
    Child<QRadioButton>(shown, "BothBtn")->click();
    Child<QCheckBox>(shown, "GroupCheck")->click();
    testing_support::SaveScreenshots(shown, QStringLiteral("import-resources"));
    shown.accept();
  });
  // Rooms was unticked in the window, so chosen keeps two of the three available parts.
  ASSERT_TRUE(TImportForm::Ask(choice, last, nullptr));
  EXPECT_EQ(choice.chosen, Only({kPartSprites, kPartSettings}));
  EXPECT_EQ(choice.rule, EConflictRule::KeepBoth);
  EXPECT_TRUE(choice.newGroup);

  // The next import starts with the rule and the group box of this one; Cancel keeps them.
  RImportChoice next;
  next.available = TResourceParts().set();
  next.chosen = next.available;
  WhenShown<TImportForm>([](TImportForm& shown) {
    EXPECT_TRUE(Child<QRadioButton>(shown, "BothBtn")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(shown, "GroupCheck")->isChecked());
    Child<QRadioButton>(shown, "OriginalBtn")->click();
    shown.reject();
  });
  // Original was clicked before Cancel, yet last still holds KeepBoth, so a rejected window does
  // not write back its rule.
  EXPECT_FALSE(TImportForm::Ask(next, last, nullptr));
  EXPECT_EQ(last.rule, EConflictRule::KeepBoth);
}

}  // namespace
}  // namespace shell
