/*
 * Tests the script window opened inside an editor area: every edit goes straight into the
 * project's script, closing asks and can restore the old text, the search panel finds and reports,
 * and a screenshot shows completion next to an error. The fixture makes one script, then clears
 * its changed flag and its time stamp, so any later write shows up in both. The preferences give
 * the window's size. A recording UI answers the close questions and logs the search messages.
 */
#include "script/ui/Script_Form.h"

#include "model/Project.h"
#include "model/Script_Class.h"
#include "platform/Platform_Preferences.h"
#include "platform/Platform_RecordingUi.h"
#include "script/ui/Code_Editor.h"
#include "script/ui/Completion_Form.h"
#include "script/ui/Search_Panel.h"
#include "support/FormTesting.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace script {
namespace {

class ScriptFormTest : public ::testing::Test {
 protected:
  ScriptFormTest() {
    m_index = m_project.scripts.Add();
    m_project.scripts.SetName(m_index, QStringLiteral("scr_move"));
    Script().s_text = QStringLiteral("x = 1\r\ny = 2");
    // Changed is cleared and the time set to 0 after the script is filled, so setting it up does
    // not count as an edit.
    m_project.scripts.SetChanged(false);
    m_project.scripts.SetTime(m_index, 0);
    // The window takes its size from these two preferences, as the first test checks.
    m_prefs.ScriptWidth = 640;
    m_prefs.ScriptHeight = 420;
  }

  // Reads the script straight from the project, so each check sees what the window wrote.
  model::CScript& Script() { return *m_project.scripts.GetAs<model::CScript>(m_index); }
  // The area opens the window as an MDI sub-window; Frame gets that sub-window back through the
  // parent.
  TScriptForm& Open() { return m_area.Open(new TScriptForm(m_project, m_index, m_prefs)); }
  QMdiSubWindow* Frame(TScriptForm& form) {
    return qobject_cast<QMdiSubWindow*>(form.parentWidget());
  }
  void Trigger(TScriptForm& form, const char* name) {
    form.findChild<QAction*>(QLatin1String(name))->trigger();
  }

  platform::RecordingUi m_ui;
  platform::ScopedUi m_installed{m_ui};
  platform::Preferences m_prefs;
  model::CProject m_project;
  int m_index = 0;
  testing_support::TEditorArea m_area;
};

TEST_F(ScriptFormTest, OpeningShowsTheScriptAndWritesNothing) {
  TScriptForm& form = Open();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Script Properties: scr_move"));
  // The editor shows a trailing CR LF while the stored text has none, and opening writes nothing
  // back.
  EXPECT_EQ(form.Editor().GetTheText(), QStringLiteral("x = 1\r\ny = 2\r\n"));
  EXPECT_EQ(Script().s_text, QStringLiteral("x = 1\r\ny = 2"));
  EXPECT_FALSE(m_project.scripts.Changed());
  EXPECT_EQ(form.size(), QSize(640, 420));
  EXPECT_TRUE(testing_support::LaidOutInFull(form));
}

TEST_F(ScriptFormTest, EveryEditGoesIntoTheScriptAtOnce) {
  TScriptForm& form = Open();
  form.Editor().View()->setFocus();
  QTest::keyClicks(form.Editor().View(), QStringLiteral("z = 0; "));
  // Typing at the start shows up in the script at once, with no save step.
  EXPECT_EQ(Script().s_text, QStringLiteral("z = 0; x = 1\r\ny = 2"));
  EXPECT_TRUE(m_project.scripts.Changed());
  // Each edit also stamps the script with a time other than 0.
  EXPECT_NE(m_project.scripts.TimeOf(m_index), 0);
  // The name field is emptied and then typed into; each keystroke renames the script and the title
  // follows.
  form.findChild<QLineEdit*>()->setText(QString());
  QTest::keyClicks(form.findChild<QLineEdit*>(), QStringLiteral("scr_walk"));
  EXPECT_EQ(m_project.scripts.NameOf(m_index), QStringLiteral("scr_walk"));
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Script Properties: scr_walk"));
}

TEST_F(ScriptFormTest, ClosingAsksAndNoGivesTheOldScriptBack) {
  TScriptForm& form = Open();
  QTest::keyClicks(form.Editor().View(), QStringLiteral("q"));
  m_ui.ReplyAnswer(platform::Ui::Answer::Cancel).ReplyAnswer(platform::Ui::Answer::No);
  Frame(form)->close();
  // Cancel keeps the sub-window.
  EXPECT_EQ(m_area.Area().subWindowList().size(), 1);
  Frame(form)->close();
  // The sub-window closed by No goes away only once events are processed.
  QCoreApplication::processEvents();
  EXPECT_EQ(m_ui.Questions(),
            (QStringList{"Save the changes to scr_move?", "Save the changes to scr_move?"}));
  // No puts back the text from before the window opened.
  EXPECT_EQ(Script().s_text, QStringLiteral("x = 1\r\ny = 2"));

  // OK keeps the changes without a question.
  TScriptForm& again = Open();
  QTest::keyClicks(again.Editor().View(), QStringLiteral("w"));
  Trigger(again, "OK");
  EXPECT_EQ(Script().s_text, QStringLiteral("wx = 1\r\ny = 2"));
  // OK saves without asking, so the count stays at the two questions above.
  EXPECT_EQ(m_ui.Questions().size(), 2);
}

TEST_F(ScriptFormTest, FindingFromTheSearchPanel) {
  TScriptForm& form = Open();
  QTest::keyClick(form.Editor().View(), Qt::Key_F, Qt::ControlModifier);
  TSearchPanel* panel = form.findChild<TSearchPanel*>();
  ASSERT_TRUE(panel->isVisible());
  auto* find = panel->findChild<QComboBox*>(QStringLiteral("FindText"));
  // Focus may be on the combo box or its line edit, depending on the style, so either counts.
  EXPECT_TRUE(find->hasFocus() || find->lineEdit()->hasFocus());
  find->setCurrentText(QStringLiteral("y"));
  panel->findChild<QPushButton*>(QStringLiteral("FindFirst"))->click();
  // The only "y" is on row 1.
  EXPECT_EQ(form.Editor().Model().CursorRow(), 1);
  // No further "y" exists, which gives the first message below.
  panel->findChild<QPushButton*>(QStringLiteral("FindNext"))->click();
  find->setCurrentText(QStringLiteral("nothing"));
  panel->findChild<QPushButton*>(QStringLiteral("FindFirst"))->click();
  panel->findChild<QPushButton*>(QStringLiteral("ReplaceAll"))->click();
  EXPECT_EQ(m_ui.Messages(),
            (QStringList{"No more occurrences can be found.", "Search string cannot be found.",
                         "No occurrences can be replaced."}));
  // FindStr keeps search strings with the latest first.
  EXPECT_EQ(m_prefs.FindStr[0], QStringLiteral("nothing"));
  EXPECT_EQ(m_prefs.FindStr[1], QStringLiteral("y"));
  EXPECT_TRUE(testing_support::LaidOutInFull(form));
}

TEST_F(ScriptFormTest, ScreenshotWithCompletionAndAnError) {
  // Text in the help names is used as written; only the "dr" names matter for the completion
  // below.
  SetHelpNames(ParseHelpNames(
      QStringLiteral("draw_text(x,y,string)\ndraw_set_color(col)\ndraw_sprite(sprite,subimg,x,y)\n"
                     "draw_rectangle(x1,y1,x2,y2,outline)\ndirection*\n")));
  m_project.sprites.SetName(m_project.sprites.Add(), QStringLiteral("spr_hero"));
  Script().s_text = QStringLiteral(
      "// Moves the hero towards the mouse\r\nvar dx, dy;\r\ndx = mouse_x - x;\r\n"
      "if (abs(dx) > 4) {\r\n    x += sign(dx) * 4 /* steady */;\r\n    "
      "sprite_index = spr_hero;\r\n}\r\ndraw_text(x, y, \"hero\")\r\ny = = 2;\r\ndr");
  TScriptForm& form = Open();
  TEditor& editor = form.Editor();
  editor.View()->setFocus();
  // Row 9, column 2 is just after the final "dr", so Ctrl+Space completes that word.
  editor.Model().ShowPosition(9, 2);
  QTest::keyClick(editor.View(), Qt::Key_Space, Qt::ControlModifier);
  ASSERT_NE(editor.CompletionForm(), nullptr);
  EXPECT_TRUE(editor.CompletionForm()->isVisible());
  // "y = = 2" on row 8 is invalid, so the error bar shows a message in the same screenshot.
  EXPECT_FALSE(editor.ErrorBar()->text().isEmpty());
  testing_support::SaveScreenshots(*Frame(form), QStringLiteral("script"));
  // The help names are global and are cleared before the test ends.
  SetHelpNames({});
}

}  // namespace
}  // namespace script
