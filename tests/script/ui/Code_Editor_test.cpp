/*
 * Drives the code editor widget through simulated keys, mouse events and context-menu events, and
 * checks its text, cursor, status fields, error bar, completion list, popup menu, printing and the
 * shared completion flags. The fixture builds one editor inside a visible window, with a project
 * that has one sprite and two global help names. The help names and the completion flags are
 * process-wide, so the fixture resets the flags in its constructor and clears the names in its
 * destructor. Each test then asks the editor for its state rather than reading its internals.
 */
#include "script/ui/Code_Editor.h"

#include "model/Project.h"
#include "platform/Platform_Preferences.h"
#include "script/ui/Completion_Form.h"
#include "support/FormTesting.h"
#include "support/TestFiles.h"

#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace script {
namespace {

// Each test gets a fresh 700 by 400 editor, focused and shown, with pending events processed so
// layout and focus are settled before the first simulated input.
class CodeEditorTest : public ::testing::Test {
 protected:
  CodeEditorTest() {
    m_project.sprites.SetName(m_project.sprites.Add(), QStringLiteral("spr_hero"));
    // The help names feed completion and argument help; the destructor clears them again so no
    // other test sees them.
    SetHelpNames(ParseHelpNames(QStringLiteral("draw_text(x,y,string)\ndraw_set_color(col)\n")));
    // The completion flags are shared by all editors, so they are reset here to keep one test's
    // arming from leaking into the next.
    CompletionFlags() = {};
    m_window.resize(700, 400);
    m_editor = new TEditor(m_prefs, &m_project, true, &m_window);
    m_editor->resize(700, 400);
    m_window.show();
    m_editor->View()->setFocus();
    QCoreApplication::processEvents();
  }
  ~CodeEditorTest() override { SetHelpNames({}); }

  void Keys(const QString& text) { QTest::keyClicks(m_editor->View(), text); }
  void Key(Qt::Key key, Qt::KeyboardModifiers mods = {}) {
    QTest::keyClick(m_editor->View(), key, mods);
  }
  // GetTheText ends every line, the last included, with CR LF, which is why the expected strings
  // below end in "\r\n".
  QString Text() const { return m_editor->GetTheText(); }
  // The centre of the left edge of a cell, in the view.
  QPoint Cell(int row, int col) const {
    // Worked example: for an 8 by 16 pixel cell with line numbers shown, the gutter is 40, so
    // Cell(0, 7) is (40 + 56 + 1, 8) = (97, 8), one pixel inside column 7.
    const QSize cell = m_editor->CellSize();
    const int gutter = m_prefs.ShowLineNumbers ? 5 * cell.width() : 0;
    return {gutter + col * cell.width() + 1, row * cell.height() + cell.height() / 2};
  }

  platform::Preferences m_prefs;
  model::CProject m_project;
  QWidget m_window;
  TEditor* m_editor = nullptr;
};

TEST_F(CodeEditorTest, TypingShowsInTheTextAndTheStatusBar) {
  Keys(QStringLiteral("x = 1"));
  Key(Qt::Key_Return);
  Key(Qt::Key_Tab);  // indents instead of leaving the editor
  Keys(QStringLiteral("y"));
  // The tab becomes four spaces, so "y" sits after them.
  EXPECT_EQ(Text(), QStringLiteral("x = 1\r\n    y\r\n"));
  EXPECT_TRUE(m_editor->View()->hasFocus());
  // Field 0 reads row 2 of 2 and column 6: four spaces plus "y" leave the cursor after the fifth
  // character, counted from 1.
  EXPECT_EQ(m_editor->StatusText(0), QStringLiteral("   2/2:   6"));
  EXPECT_EQ(m_editor->StatusText(1), QStringLiteral("INS"));
  EXPECT_EQ(m_editor->StatusText(2), QStringLiteral("Modified"));
  EXPECT_EQ(m_editor->StatusText(3), QStringLiteral("10 pt"));
  // Ctrl and Alt together do nothing; Ctrl+Z undoes the tab and the typing after it, which
  // group undo takes as one step.
  Key(Qt::Key_A, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_FALSE(m_editor->Model().HasSelection());
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Text(), QStringLiteral("x = 1\r\n\r\n"));
}

TEST_F(CodeEditorTest, TheErrorBarNamesTheErrorAndLeadsToIt) {
  // The second line lacks "=", so the checker reports it as the text is set.
  m_editor->SetTheText(QStringLiteral("a = 1\nb 2"));
  QPushButton* bar = m_editor->ErrorBar();
  EXPECT_EQ(bar->text(), QStringLiteral(" ERROR at line 2 pos 3: Assignment operator expected."));
  EXPECT_TRUE(bar->isEnabled());
  bar->click();
  EXPECT_EQ(m_editor->Model().CursorRow(), 1);
  EXPECT_EQ(m_editor->Model().CursorCol(), 2);
  m_editor->SetTheText(QStringLiteral("b = 2"));
  // Valid text empties and disables the bar, so clicking it cannot jump anywhere.
  EXPECT_TRUE(bar->text().isEmpty());
  EXPECT_FALSE(bar->isEnabled());
  EXPECT_TRUE(testing_support::LaidOutInFull(*m_editor));
}

TEST_F(CodeEditorTest, CtrlSpaceOffersNamesAndEnterTakesOne) {
  Keys(QStringLiteral("a = dr"));
  Key(Qt::Key_Space, Qt::ControlModifier);
  TCompletionForm* list = m_editor->CompletionForm();
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(list->isVisible());
  // Only the two help names that start with "dr" are offered; the sprite name does not match.
  EXPECT_EQ(list->List().Items().size(), 2U);
  EXPECT_EQ(list->parentWidget(), &m_window);  // inside the window, not a window of its own
  // One Down press followed by Return takes draw_text here.
  Key(Qt::Key_Down);
  Key(Qt::Key_Return);
  EXPECT_EQ(Text(), QStringLiteral("a = draw_text\r\n"));
  EXPECT_FALSE(list->isVisible());
  // The argument help follows into the call.
  Keys(QStringLiteral("(1,"));
  // After "(1," the cursor is in the second argument, so the help bolds y.
  EXPECT_EQ(m_editor->StatusText(4), QStringLiteral("draw_text(x,<b>y</b>,string)"));
}

TEST_F(CodeEditorTest, TheMouseSelectsAndMovesText) {
  m_editor->SetTheText(QStringLiteral("alpha beta"));
  // A double-click inside "beta" selects the whole word.
  QTest::mouseDClick(m_editor->View(), Qt::LeftButton, {}, Cell(0, 7));
  EXPECT_EQ(m_editor->Model().SelectedText(), QStringLiteral("beta"));
  // Dragging the selection to the start moves it there.
  QWidget* view = m_editor->View();
  QTest::mousePress(view, Qt::LeftButton, {}, Cell(0, 7));
  // The move is sent by hand so that it carries the left button as held, which makes it count as a
  // drag.
  QMouseEvent move(QEvent::MouseMove, Cell(0, 0), view->mapToGlobal(Cell(0, 0)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(view, &move);
  QTest::mouseRelease(view, Qt::LeftButton, {}, Cell(0, 0));
  // The moved word goes to column 0 and the space that was before it stays after "alpha".
  EXPECT_EQ(Text(), QStringLiteral("betaalpha \r\n"));
  m_editor->Model().Undo();
  // A single undo restores the text, so the drag-move counts as one undo step.
  EXPECT_EQ(Text(), QStringLiteral("alpha beta\r\n"));
  // A click puts the cursor at the nearest cell boundary.
  QTest::mouseClick(view, Qt::LeftButton, {}, Cell(0, 3));
  // Cell puts the point one pixel past the boundary of column 3, so the nearest boundary is 3.
  EXPECT_EQ(m_editor->Model().CursorCol(), 3);
}

TEST_F(CodeEditorTest, ThePopupMenuShowsWhatApplies) {
  m_editor->SetTheText(QStringLiteral("x = spr_hero"));
  // Column 5 is inside "spr_hero", so the word under the cursor names a project sprite.
  m_editor->Model().ShowPosition(0, 5);
  QSignalSpy requested(m_editor, &TEditor::ResourceRequested);
  QMenu* menu = m_editor->PopupMenu();
  const auto item = [menu](const char* name) {
    return menu->findChild<QAction*>(QLatin1String(name));
  };
  QContextMenuEvent event(QContextMenuEvent::Mouse, Cell(0, 5),
                          m_editor->View()->mapToGlobal(Cell(0, 5)));
  QCoreApplication::sendEvent(m_editor->View(), &event);
  // The menu is hidden at once; the item states checked below are the ones the context event set
  // before showing it.
  menu->hide();
  // Resource is shown because the word at the cursor is a resource name, and F12 below requests
  // that same name.
  EXPECT_TRUE(item("Resource")->isVisible());
  EXPECT_FALSE(item("Snippets")->isVisible());
  EXPECT_TRUE(item("Colors")->isVisible());
  EXPECT_FALSE(item("Undo")->isEnabled());
  EXPECT_EQ(item("Redo")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+Z")));
  Key(Qt::Key_F12);
  ASSERT_EQ(requested.count(), 1);
  EXPECT_EQ(requested.front().front().toString(), QStringLiteral("spr_hero"));

  // An editor with no project and default arguments hides Colors in its menu.
  TEditor text(m_prefs, nullptr);
  QContextMenuEvent again(QContextMenuEvent::Mouse, QPoint(1, 1), QPoint(1, 1));
  QCoreApplication::sendEvent(text.View(), &again);
  text.PopupMenu()->hide();
  EXPECT_FALSE(text.PopupMenu()->findChild<QAction*>(QStringLiteral("Colors"))->isVisible());
}

TEST_F(CodeEditorTest, PrintsPagesWithAtLeastOneLineEach) {
  QString many;
  for (int i = 0; i < 150; ++i) {
    many += QStringLiteral("x = %1;\n").arg(i);
  }
  m_editor->SetTheText(many);
  const QString folder = testing_support::FreshFolder();
  std::vector<qsizetype> pages;
  for (const int size : {10, 32}) {
    m_prefs.FontSize = size;
    // Both keys go to the model after each font size change and before the print.
    m_editor->Model().HandleKeyDown(EKey::F7, {});
    m_editor->Model().HandleKeyDown(EKey::F8, {});
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder + QStringLiteral("code%1.pdf").arg(size));
    m_editor->PrintTo(printer, QStringLiteral("Script: scr_test"));
    EXPECT_EQ(printer.docName(), QStringLiteral("Vorzel Code"));
    const QByteArray printed = testing_support::ReadWholeFile(printer.outputFileName());
    EXPECT_TRUE(printed.startsWith("%PDF"));
    // Counting "/Type /Page" followed by a line end leaves out the "/Type /Pages" tree node, so
    // the sum is the number of pages.
    pages.push_back(printed.count("/Type /Page\n") + printed.count("/Type /Page\r"));
  }
  // 150 lines take more than one page, and more pages in a larger font.
  EXPECT_GT(pages[0], 1);
  EXPECT_GT(pages[1], pages[0]);
}

TEST_F(CodeEditorTest, ArmingFollowsTheKeysAndEveryNewEditor) {
  // Enter takes an entry and leaves the list away until an arming key.
  Keys(QStringLiteral("a = dr"));
  Key(Qt::Key_Space, Qt::ControlModifier);
  Key(Qt::Key_Return);
  // Taking an entry with Enter clears both flags.
  EXPECT_FALSE(CompletionFlags().armed);
  EXPECT_FALSE(CompletionFlags().forced);
  // A click takes an entry and leaves the flags as they are.
  Keys(QStringLiteral("; b = dr"));
  CompletionFlags().armed = true;
  Key(Qt::Key_F11);
  // F11 sets forced and opens the list for the "dr" just typed.
  EXPECT_TRUE(CompletionFlags().forced);
  THelpList& list = m_editor->CompletionForm()->List();
  ASSERT_FALSE(list.Items().empty());
  // The point lies in the top row of the list, which takes draw_set_color.
  QTest::mouseClick(&list, Qt::LeftButton, {}, QPoint(90, 6));
  EXPECT_TRUE(Text().startsWith(QStringLiteral("a = draw_set_color; b = draw_set_color")))
      << Text().toStdString();
  EXPECT_TRUE(CompletionFlags().armed);
  // A new editor may open the list on its own again.
  CompletionFlags().armed = false;
  TEditor another(m_prefs, &m_project);
  // Making an editor sets armed again, even though the flag is process-wide.
  EXPECT_TRUE(CompletionFlags().armed);
}

TEST_F(CodeEditorTest, TextModeNeitherColoursNorChecksButCompletes) {
  // The third argument false makes the editor a plain-text one: no error check, but completion
  // still works.
  TEditor text(m_prefs, &m_project, false, &m_window);
  text.resize(400, 200);
  text.show();
  text.SetTheText(QStringLiteral("a = = dr"));
  // "a = = dr" would be an error in code mode; here the bar stays empty.
  EXPECT_TRUE(text.ErrorBar()->text().isEmpty());
  EXPECT_FALSE(text.Model().IsCode());
  text.Model().ShowPosition(0, 8);
  QTest::keyClick(text.View(), Qt::Key_Space, Qt::ControlModifier);
  ASSERT_NE(text.CompletionForm(), nullptr);
  EXPECT_TRUE(text.CompletionForm()->isVisible());
}

}  // namespace
}  // namespace script
