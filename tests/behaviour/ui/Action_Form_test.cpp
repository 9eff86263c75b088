/*
 * Tests the action argument forms against a one-library setup. TActionForm lays out one row per
 * argument, at most six, shows each value as its kind reads it, and writes back rows that were
 * edited or chosen while leaving untouched ones as they were. TDirectionForm edits nine direction
 * switches and a speed. EditAction picks a form or the platform code editor by the definition's
 * interface kind. Choosers are replaced by lambdas; TearDown restores the saved action choosers
 * and clears the menu chooser and code editor, so no test's lambdas outlive it.
 */
#include "behaviour/ui/Action_Form.h"

#include "behaviour/Action_Library.h"
#include "behaviour/Behaviour_Records.h"
#include "behaviour/Library_Writer.h"
#include "model/Project.h"
#include "model/ui/Resource_Menu.h"
#include "platform/Platform_CodeEdit.h"
#include "platform/Platform_RecordingUi.h"
#include "support/FormTesting.h"
#include "support/TestFiles.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace behaviour {
namespace {

using testing_support::Child;

// One library (20001): 1 the argument editor over seven arguments (expression, boolean, menu,
// sprite, colour, font, and a menu past the six rows) with applies-to, Relative and NOT; 2 the
// direction editor; 3 the code window; 4 an interface no editor has; 5 nothing to ask; 6 the
// text window.
struct ActionFormTest : ::testing::Test {
  platform::RecordingUi ui;
  platform::ScopedUi scoped{ui};
  std::unique_ptr<model::CProject> project;
  // Copy of the global choosers taken in SetUp and put back in TearDown, since tests assign into
  // ActionChoosers().
  RActionChoosers saved;
  // Items of every menu the menu chooser was asked to show, in order.
  std::vector<QStringList> menus;

  static void SetUpTestSuite() { RegisterRecordClasses(); }

  void SetUp() override {
    LoadOnlyLibrary({.defs = {Def{.id = 1,
                                  .argumentRecords = 7,
                                  .applyTo = true,
                                  .argKinds = {kArgExpression, kArgBoolean, kArgMenu, kArgSprite,
                                               kArgColor, kArgFontString, kArgMenu},
                                  .argMenu = QStringLiteral("left|right")},
                              Def{.id = 2, .argumentRecords = 2, .interfaceKind = 2},
                              Def{.id = 3, .argumentRecords = 1, .interfaceKind = 5},
                              Def{.id = 4, .argumentRecords = 0, .interfaceKind = 3},
                              Def{.id = 5, .argumentRecords = 0, .interfaceKind = 1},
                              Def{.id = 6, .argumentRecords = 1, .interfaceKind = 6}}});
    project = std::make_unique<model::CProject>();
    saved = ActionChoosers();
  }

  void TearDown() override {
    ActionChoosers() = saved;
    model::SetMenuChooser({});
    platform::SetCodeEditor({});
  }
};

TEST_F(ActionFormTest, RowsFollowTheArgumentKindsAndUntouchedRowsKeepTheirText) {
  const int sprite = project->sprites.Add();
  project->sprites.SetName(sprite, QStringLiteral("spr_hero"));
  CAction action(20001, 1);
  action.SetValue(0, QStringLiteral("x + 1"));
  action.SetValue(1, QStringLiteral("maybe"));
  action.SetValue(2, QStringLiteral("1"));
  action.SetValue(3, QStringLiteral("7"));
  action.SetValue(4, QStringLiteral("255"));
  action.SetValue(5, QStringLiteral("\"Deja Vu\",10,0,1,0,0,0"));
  action.SetValue(6, QStringLiteral("kept"));
  // The action's values are checked only after accept; until then the tests look only at the
  // form's fields.
  TActionForm form(*project, action);
  EXPECT_EQ(form.Field(0)->text(), QStringLiteral("x + 1"));
  EXPECT_FALSE(form.Field(0)->isReadOnly());
  EXPECT_EQ(form.Field(1)->text(), QStringLiteral("false")) << "no number reads as -1";
  EXPECT_EQ(form.Field(2)->text(), QStringLiteral("right"));
  // Value 7 names no sprite of the project, so the row shows "No sprite", the entry the resource
  // chooser is given as its top.
  EXPECT_EQ(form.Field(3)->text(), QStringLiteral("No sprite"));
  // The font row shows the sample text "AaBbCcDd" rather than the stored font string, here drawn
  // in bold.
  EXPECT_EQ(form.Field(5)->text(), QStringLiteral("AaBbCcDd"));
  EXPECT_TRUE(form.Field(5)->font().bold());
  EXPECT_EQ(form.findChildren<QLineEdit*>().size(), 6) << "six rows at most";

  // The menu chooser always picks the last item, so the "left|right" menu answers 1, meaning
  // "right".
  ActionChoosers().menu = [this](const QStringList& items) -> std::optional<int> {
    menus.push_back(items);
    return items.size() - 1;
  };
  ActionChoosers().color = [](const QColor&) { return std::optional(QColor(0, 0, 255)); };
  // The resource chooser must be asked for sprites with "No sprite" as the top entry; it returns
  // the sprite made above.
  model::SetMenuChooser([&](const model::CResourceTree&, int kind, const QString& top) {
    EXPECT_EQ(kind, model::kKindSprites);
    EXPECT_EQ(top, QStringLiteral("No sprite"));
    return sprite;
  });
  form.Field(0)->setText(QStringLiteral("y"));
  form.Chooser(2)->click();
  form.Chooser(3)->click();
  QTest::mouseClick(form.Field(4), Qt::LeftButton);  // the field opens its chooser too
  EXPECT_EQ(form.Field(3)->text(), QStringLiteral("spr_hero"));
  // Only the menu row's chooser was clicked, so exactly one menu was shown.
  EXPECT_EQ(menus, (std::vector<QStringList>{{"left", "right"}}));
  Child<QCheckBox>(form, "Not")->setChecked(true);
  form.accept();
  EXPECT_EQ(action.GetValue(0), QStringLiteral("y"));
  EXPECT_EQ(action.GetValue(1), QStringLiteral("maybe")) << "untouched";
  EXPECT_EQ(action.GetValue(2), QStringLiteral("1"));
  EXPECT_EQ(action.GetValue(3), QString::number(sprite));
  EXPECT_EQ(action.GetValue(4), QString::number(0xFF0000)) << "blue as the platform stores it";
  EXPECT_EQ(action.GetValue(5), QStringLiteral("\"Deja Vu\",10,0,1,0,0,0"));
  EXPECT_EQ(action.GetValue(6), QStringLiteral("kept")) << "past the six rows";
  EXPECT_TRUE(action.act_isnot);
}

TEST_F(ActionFormTest, ChoosersClosedWithoutAChoiceChangeNothing) {
  CAction action(20001, 1);
  action.SetValue(1, QStringLiteral("1"));
  action.act_who = -2;
  TActionForm form(*project, action);
  // Both choosers return no value, as when closed without a choice.
  ActionChoosers().menu = [](const QStringList&) { return std::optional<int>(); };
  ActionChoosers().font = [](const QFont&) { return std::optional<QFont>(); };
  form.Chooser(1)->click();
  form.Chooser(5)->click();
  // Value "1" shows as true, and it stays so after the cancelled menu.
  EXPECT_EQ(form.Field(1)->text(), QStringLiteral("true"));
  form.show();
  EXPECT_TRUE(testing_support::LaidOutInFull(form));
  testing_support::SaveScreenshots(form, QStringLiteral("action-arguments"));
  form.accept();
  EXPECT_EQ(action.GetValue(1), QStringLiteral("1"));
  // The applies-to choice was never touched, so act_who keeps -2 through accept.
  EXPECT_EQ(action.act_who, -2);
}

TEST_F(ActionFormTest, TheDirectionEditorStoresNineSwitchesSpeedAndRelative) {
  CAction action(20001, 2);
  // "1000" sets only the first switches; the speed row starts as "4".
  action.SetValue(0, QStringLiteral("1000"));
  action.SetValue(1, QStringLiteral("4"));
  TDirectionForm form(*project, action);
  EXPECT_TRUE(form.Direction(0)->isChecked());
  EXPECT_FALSE(form.Direction(8)->isChecked()) << "a short text reads the rest as 0";
  form.Direction(8)->click();
  form.Direction(0)->click();
  form.Speed()->setText(QStringLiteral("speed * 2"));
  form.show();
  EXPECT_TRUE(testing_support::LaidOutInFull(form));
  testing_support::SaveScreenshots(form, QStringLiteral("action-directions"));
  form.accept();
  // Clicking switch 8 turns it on and clicking switch 0 turns it off, and all nine digits are
  // written back.
  EXPECT_EQ(action.GetValue(0), QStringLiteral("000000001"));
  EXPECT_EQ(action.GetValue(1), QStringLiteral("speed * 2"));
}

TEST_F(ActionFormTest, EditActionChoosesByInterfaceKind) {
  CAction unknown(20001, 99);
  // Id 99 has no definition in the library, so EditAction reports it and returns false.
  EXPECT_FALSE(EditAction(*project, unknown));
  EXPECT_EQ(ui.Messages(), QStringList{QStringLiteral("Cannot edit unknown action.")});
  CAction refused(20001, 4);
  // Interface kind 3 has no editor, so EditAction returns false; kind 1, with nothing to ask,
  // returns true at once.
  EXPECT_FALSE(EditAction(*project, refused));
  CAction plain(20001, 5);
  EXPECT_TRUE(EditAction(*project, plain));

  std::vector<platform::RCodeRequest> asked;
  std::optional<platform::RCodeResult> answer = platform::RCodeResult{QStringLiteral("y = 2;"), 3};
  // Each code editor request is recorded and answered with `answer`: first new code with
  // applies-to 3, then, after reset, no result.
  platform::SetCodeEditor([&](const platform::RCodeRequest& request) {
    asked.push_back(request);
    return answer;
  });
  CAction code(20001, 3);
  code.SetValue(0, QStringLiteral("x = 1;"));
  EXPECT_TRUE(EditAction(*project, code));
  EXPECT_EQ(code.GetValue(0), QStringLiteral("y = 2;"));
  // The code window's result replaces the first argument and sets act_who.
  EXPECT_EQ(code.act_who, 3);
  answer.reset();
  CAction text(20001, 6);
  EXPECT_FALSE(EditAction(*project, text)) << "cancelled";
  ASSERT_EQ(asked.size(), 2u);
  // The code window asks with code set and applies-to, the text window with code cleared.
  EXPECT_TRUE(asked[0].code);
  EXPECT_FALSE(asked[1].code);
  EXPECT_TRUE(asked[0].appliesTo);
  EXPECT_EQ(asked[0].text, QStringLiteral("x = 1;"));
  EXPECT_EQ(asked[0].caption, code.GetDefinition()->s_shortdesc);
}

}  // namespace
}  // namespace behaviour
