/*
 * Tests the modal code dialog: its question on closing with changes, OK, the applies-to radio
 * buttons, the Check action in code mode, and the keys that open help and the search panel. A
 * recording UI installed for each fixture answers the dialog's questions in order and logs them.
 * Each form gets its initial text and an options struct that decides code or text mode, caption
 * and applies-to. The tests read the result through Text, Who, result and the form's named
 * actions.
 */
#include "script/ui/Code_Form.h"

#include "model/Project.h"
#include "platform/Platform_Preferences.h"
#include "platform/Platform_RecordingUi.h"
#include "platform/ui/Platform_Widgets.h"
#include "script/ui/Code_Editor.h"
#include "script/ui/Search_Panel.h"
#include "support/FormTesting.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace script {
namespace {

// m_installed puts m_ui in place as the UI for the fixture's lifetime, so every question goes to
// the recording.
class CodeFormTest : public ::testing::Test {
 protected:
  platform::RecordingUi m_ui;
  platform::ScopedUi m_installed{m_ui};
  platform::Preferences m_prefs;
  model::CProject m_project;
};

TEST_F(CodeFormTest, ClosingWithChangesAsksAndOkKeepsThem) {
  const struct {
    platform::Ui::Answer answer;
    bool visible;
    int result;
  } cases[] = {
      {platform::Ui::Answer::Cancel, true, QDialog::Rejected},
      {platform::Ui::Answer::Yes, false, QDialog::Accepted},
      {platform::Ui::Answer::No, false, QDialog::Rejected},
  };
  // Each case types "x" so the form is modified, then sets the answer the close question will get.
  for (const auto& c : cases) {
    TCodeForm form(m_project, m_prefs, QStringLiteral("a = 1\r\nb = 2"), {});
    form.show();
    EXPECT_EQ(form.Text(), QStringLiteral("a = 1\r\nb = 2"));
    // Text keeps the string as it was given, without the CR LF the editor adds at the end.
    QTest::keyClicks(form.Editor().View(), QStringLiteral("x"));
    m_ui.ReplyAnswer(c.answer);
    form.close();
    // Cancel keeps the form open; Yes closes it accepted and No closes it rejected.
    EXPECT_EQ(form.isVisible(), c.visible);
    if (!c.visible) {
      EXPECT_EQ(form.result(), c.result);
    }
  }
  // One question per case, and none from the two forms below.
  EXPECT_EQ(m_ui.Questions().size(), 3);
  EXPECT_EQ(m_ui.Questions().front(), QStringLiteral("Save the changes to the code?"));

  // Unchanged, it closes without a question; OK never asks.
  TCodeForm quiet(m_project, m_prefs, QStringLiteral("a = 1"), {});
  quiet.show();
  quiet.close();
  TCodeForm ok(m_project, m_prefs, QStringLiteral("a = 1"), {});
  ok.show();
  QTest::keyClicks(ok.Editor().View(), QStringLiteral("y"));
  ok.findChild<QAction*>(QStringLiteral("OK"))->trigger();
  EXPECT_EQ(ok.result(), QDialog::Accepted);
  // The typed "y" goes in at the start because the cursor starts at row 0, column 0.
  EXPECT_EQ(ok.Text(), QStringLiteral("ya = 1"));
  EXPECT_EQ(m_ui.Questions().size(), 3);
}

TEST_F(CodeFormTest, AppliesToAndTextMode) {
  m_project.objects.SetName(m_project.objects.Add(), QStringLiteral("obj_wall"));
  TCodeForm::ROptions options;
  options.caption = QStringLiteral("Execute a piece of code");
  options.appliesTo = true;
  // The first radio button, Self, maps to -1, so clicking it moves Who away from the -2 given
  // here.
  options.who = -2;
  TCodeForm form(m_project, m_prefs, QString(), options);
  form.show();
  EXPECT_TRUE(form.findChild<QRadioButton*>()->isVisible());
  form.findChildren<QRadioButton*>()[0]->click();  // Self
  EXPECT_EQ(form.Who(), -1);
  EXPECT_NE(form.findChild<QAction*>(QStringLiteral("Check")), nullptr);
  EXPECT_TRUE(testing_support::LaidOutInFull(form));
  testing_support::SaveScreenshots(form, QStringLiteral("code"));
  // With its search panel shown the window still shows everything.
  QTest::keyClick(form.Editor().View(), Qt::Key_F, Qt::ControlModifier);
  EXPECT_TRUE(testing_support::LaidOutInFull(form));
  testing_support::SaveScreenshots(form, QStringLiteral("code-search"));

  options.code = false;
  options.appliesTo = false;
  TCodeForm text(m_project, m_prefs, QStringLiteral("if"), options);
  // A text-mode form has no Check action and no applies-to buttons.
  EXPECT_EQ(text.findChild<QAction*>(QStringLiteral("Check")), nullptr);
  EXPECT_EQ(text.findChild<QRadioButton*>(), nullptr);
  EXPECT_FALSE(text.Editor().Model().IsCode());
}

TEST_F(CodeFormTest, KeysOpenTheHelpAndTheSearchPanel) {
  int helped = 0;
  platform::SetProgramHelpOpener([&helped] { ++helped; });
  TCodeForm form(m_project, m_prefs, QStringLiteral("a = 1"), {});
  form.show();
  QTest::keyClick(form.Editor().View(), Qt::Key_F1);
  EXPECT_EQ(helped, 1);
  QTest::keyClick(form.Editor().View(), Qt::Key_F, Qt::ControlModifier);
  EXPECT_TRUE(form.findChild<TSearchPanel*>()->isVisible());
  // Escape gives the focus back to the editor and closes nothing.
  QTest::keyClick(form.findChild<QComboBox*>(QStringLiteral("FindText")), Qt::Key_Escape);
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.focusWidget(), form.Editor().View());
  // The opener lambda holds a reference to the local counter, so it is removed before that counter
  // goes out of scope.
  platform::SetProgramHelpOpener({});
}

}  // namespace
}  // namespace script
