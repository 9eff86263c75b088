/*
 * Tests the triggers window: edits go straight into the project's trigger list, adding, deleting
 * and clearing keep each trigger's index, answering No restores the list, files save and load, and
 * the modal code editor changes a condition. The fixture makes three triggers and deletes the
 * middle one, so list rows and trigger indices differ: row 1 is index 2. A recording UI answers
 * questions and file dialogs. Tests find buttons by caption and the list, group box and edits by
 * type.
 */
#include "script/ui/Trigger_Form.h"

#include "model/Project.h"
#include "platform/Platform_Preferences.h"
#include "platform/Platform_RecordingUi.h"
#include "script/ui/Code_Editor.h"
#include "script/ui/Code_Form.h"
#include "support/FormTesting.h"
#include "support/TestFiles.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace script {
namespace {

using testing_support::Button;

class TriggerFormTest : public ::testing::Test {
 protected:
  TriggerFormTest() {
    for (const char* name : {"ready", "gone", "late"}) {
      const int index = m_project.triggers.Add();
      m_project.triggers.Get(index)->i_name = QString::fromLatin1(name);
    }
    // Deleting index 1 leaves an empty slot, so the list shows only "ready" and "late".
    m_project.triggers.Delete(1);
    m_project.triggers.Get(0)->i_condition = QStringLiteral("lives = 0");
    // Setup does not count as a change, so the later Changed check shows the form's edits.
    m_project.triggers.SetChanged(false);
  }

  TTriggerForm& Open() { return m_area.Open(new TTriggerForm(m_project, m_prefs)); }
  QListWidget& List(TTriggerForm& form) { return *form.findChild<QListWidget*>(); }
  QStringList Names(TTriggerForm& form) {
    QStringList names;
    for (int row = 0; row < List(form).count(); ++row) {
      names << List(form).item(row)->text();
    }
    return names;
  }
  QMdiSubWindow* Frame(TTriggerForm& form) {
    return qobject_cast<QMdiSubWindow*>(form.parentWidget());
  }

  platform::RecordingUi m_ui;
  platform::ScopedUi m_installed{m_ui};
  platform::Preferences m_prefs;
  model::CProject m_project;
  testing_support::TEditorArea m_area;
};

TEST_F(TriggerFormTest, EditsGoIntoTheSelectedTriggerAtOnce) {
  TTriggerForm& form = Open();
  EXPECT_EQ(Names(form), (QStringList{"ready", "late"}));
  EXPECT_EQ(form.findChild<QPlainTextEdit*>()->toPlainText(), QStringLiteral("lives = 0"));
  form.ShowTrigger(2);
  // Index 2 sits in row 1 because slot 1 is empty.
  EXPECT_EQ(List(form).currentRow(), 1);
  auto* name = form.findChildren<QLineEdit*>().front();
  name->setText(QString());
  // Each keystroke renames the trigger, and the list entry follows.
  QTest::keyClicks(name, QStringLiteral("later"));
  EXPECT_EQ(m_project.triggers.Get(2)->i_name, QStringLiteral("later"));
  EXPECT_EQ(Names(form), (QStringList{"ready", "later"}));
  EXPECT_TRUE(m_project.triggers.Changed());
  // The radio buttons store begin, middle and end as 1, 0 and 2.
  const struct {
    const char* caption;
    std::int32_t stored;
  } moments[] = {{"&Begin of step", 1}, {"&Middle of step", 0}, {"&End of step", 2}};
  for (const auto& moment : moments) {
    Button(form, QLatin1String(moment.caption))->click();
    EXPECT_EQ(m_project.triggers.Get(2)->i_moment, moment.stored) << moment.caption;
  }
  EXPECT_TRUE(testing_support::LaidOutInFull(form));
  testing_support::SaveScreenshots(*Frame(form), QStringLiteral("triggers"));
}

TEST_F(TriggerFormTest, AddDeleteAndClearKeepEveryIndex) {
  TTriggerForm& form = Open();
  Button(form, QStringLiteral("&Add"))->click();
  // Count includes the empty slot, so the added trigger gets index 3, which its default name
  // shows.
  EXPECT_EQ(m_project.triggers.Count(), 4);
  EXPECT_EQ(Names(form).back(), QStringLiteral("Trigger3"));
  EXPECT_EQ(List(form).currentRow(), 2);
  Button(form, QStringLiteral("&Delete"))->click();
  EXPECT_EQ(Names(form), (QStringList{"ready", "late"}));
  // Deleting the new trigger selects the row before it.
  EXPECT_EQ(List(form).currentRow(), 1);

  m_ui.ReplyYesNo(true);
  Button(form, QStringLiteral("&Clear"))->click();
  EXPECT_EQ(m_ui.Questions(), QStringList{"Are you sure you want to delete all triggers?"});
  EXPECT_TRUE(Names(form).isEmpty());
  // With no triggers left, the edit group box is hidden.
  EXPECT_FALSE(form.findChild<QGroupBox*>()->isVisible());
  // The slots stay, so a new trigger takes a number no object's trigger event uses.
  EXPECT_EQ(m_project.triggers.Add(), 4);
}

TEST_F(TriggerFormTest, AWindowOpenedWithoutTriggersGrowsToShowTheFirst) {
  model::CProject empty;
  TTriggerForm& form = m_area.Open(new TTriggerForm(empty, m_prefs));
  EXPECT_FALSE(form.findChild<QGroupBox*>()->isVisible());
  Button(form, QStringLiteral("&Add"))->click();
  EXPECT_TRUE(form.findChild<QGroupBox*>()->isVisible());
  // Adding the first trigger shows the group box, and the window grows so it is fully laid out.
  EXPECT_TRUE(testing_support::LaidOutInFull(form));
}

TEST_F(TriggerFormTest, NoPutsTheTriggersBackAsTheyWere) {
  TTriggerForm& form = Open();
  Button(form, QStringLiteral("&Add"))->click();
  form.findChild<QPlainTextEdit*>()->setPlainText(QStringLiteral("x > 1"));
  m_ui.ReplyAnswer(platform::Ui::Answer::No);
  Frame(form)->close();
  EXPECT_EQ(m_ui.Questions(), QStringList{"Save the changes to the triggers?"});
  // No removes the added trigger, so the count is back to three slots, with slot 1 still empty.
  EXPECT_EQ(m_project.triggers.Count(), 3);
  EXPECT_FALSE(m_project.triggers.Exists(1));
  EXPECT_EQ(m_project.triggers.Get(0)->i_condition, QStringLiteral("lives = 0"));
}

TEST_F(TriggerFormTest, TriggerFilesSaveAndLoadBack) {
  TTriggerForm& form = Open();
  const QString file = testing_support::FreshFolder() + QStringLiteral("mine");
  // The save dialog gets a name without an extension and the load dialog gets the same name with
  // ".vztrg", which is the file the save wrote.
  m_ui.ReplyText(file).ReplyText(file + QStringLiteral(".vztrg"));
  Button(form, QStringLiteral("&Save"))->click();
  Button(form, QStringLiteral("&Load"))->click();
  // Loading adds the file's triggers after the existing ones rather than replacing them.
  EXPECT_EQ(Names(form), (QStringList{"ready", "late", "ready", "late"}));
  EXPECT_TRUE(m_ui.Unexpected().isEmpty());
}

TEST_F(TriggerFormTest, TheCodeEditorChangesTheCondition) {
  TTriggerForm& form = Open();
  // The code window is modal: it is answered from inside its own event loop.
  QTimer::singleShot(0, [] {
    auto* code = qobject_cast<TCodeForm*>(QApplication::activeModalWidget());
    // An ASSERT failing here only returns from the lambda; the click below still waits for the
    // dialog to close.
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->windowTitle(), QStringLiteral("Trigger condition: ready"));
    code->Editor().SetTheText(QStringLiteral("lives <= 0"));
    // Column 10 is the end of "lives <= 0", so the typed text is appended there.
    code->Editor().Model().ShowPosition(0, 10);
    QTest::keyClicks(code->Editor().View(), QStringLiteral(" && x"));
    code->accept();
  });
  Button(form, QStringLiteral("&Use code editor"))->click();
  // The text accepted in the code dialog replaces the selected trigger's condition.
  EXPECT_EQ(m_project.triggers.Get(0)->i_condition, QStringLiteral("lives <= 0 && x"));
}

}  // namespace
}  // namespace script
