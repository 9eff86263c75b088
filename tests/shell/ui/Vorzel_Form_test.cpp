/*
 * Drives the main window through its actions, resource tree, editor area and menus under
 * GoogleTest and QtTest. Each test builds a form from the fixture's project, preferences and
 * options, with a recording user interface installed so that questions and file prompts are
 * answered from queued replies and recorded for later checks. Actions are found by object name and
 * triggered directly, and posted events are flushed with processEvents or sendPostedEvents so
 * queued first-show work and deferred deletes finish before anything is asserted. Modal dialogs
 * are filled in from zero-delay timers, since triggering them blocks until they close.
 */
#include "shell/ui/Vorzel_Form.h"

#include "behaviour/Behaviour_Records.h"
#include "behaviour/ui/Object_Form.h"
#include "editors/ui/Room_Form.h"
#include "shell/Vorzel_Icons.h"
#include "shell/ui/Resource_Forms.h"

#include "model/Script_Class.h"
#include "script/ui/Code_Editor.h"
#include "script/ui/Script_Form.h"

#include "model/Project.h"
#include "model/Project_File.h"
#include "platform/Platform_Preferences.h"
#include "platform/Platform_RecordingUi.h"
#include "support/FormTesting.h"
#include "support/TestFiles.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace shell {
namespace {

using testing_support::FreshFolder;

// Lets a test hand the window a drop as the desktop would.
class TTestForm final : public TMainForm {
 public:
  using TMainForm::dropEvent;
  using TMainForm::TMainForm;
};

// Fixture holding one project, one set of preferences and a recording UI per test. Members are
// destroyed in reverse order, so m_form, declared last, goes first, before the project and
// preferences passed to it, and the UI stays installed until after the form is gone.
class VorzelFormTest : public ::testing::Test {
 protected:
  // Objects and time lines can be made, as in the program.
  static void SetUpTestSuite() { behaviour::RegisterRecordClasses(); }

  // Fixes a known starting state: not maximized, no tutorial, no temp removal, and a 700 by 450
  // window at 30,40, which the geometry test reads back.
  VorzelFormTest() {
    m_prefs.FormMaximized = false;
    m_prefs.RemoveTemp = false;
    m_prefs.Tutorial = false;
    m_prefs.FormLeft = 30;
    m_prefs.FormTop = 40;
    m_prefs.FormWidth = 700;
    m_prefs.FormHeight = 450;
  }

  // Builds a new form on each call, replacing any earlier one in m_form so the old window is
  // destroyed. The screen lambda reads m_screen when the form asks, so a test can change m_screen
  // between calls; terminate only counts, so the process keeps running.
  TTestForm& Form(QStringList arguments = {}) {
    TMainForm::Options options;
    options.arguments = std::move(arguments);
    options.screenSize = [this] { return m_screen; };
    options.terminate = [this] { ++m_terminated; };
    m_form = std::make_unique<TTestForm>(m_project, m_prefs, options);
    return *m_form;
  }

  // Shows the window and lets the queued first-show work run.
  TTestForm& Shown(QStringList arguments = {}) {
    // processEvents runs the work the form queued during show, such as opening a command-line file
    // or asking the small-screen question; tests that must see the state before that call Form and
    // show themselves.
    TTestForm& form = Form(std::move(arguments));
    form.show();
    QCoreApplication::processEvents();
    return form;
  }

  // Searches all descendants of the current form by object name, so Form or Shown must have run
  // first.
  QAction* Action(const char* name) const {
    return m_form->findChild<QAction*>(QLatin1String(name));
  }

  // Maps the tree node to its model index and makes it the view's current item, scrolling it into
  // view first; the command states checked afterwards follow this current item.
  void Select(model::CTreeNode* node) {
    const QModelIndex index = m_project.tree.IndexOf(node);
    m_form->ResourceTree()->scrollTo(index);
    m_form->ResourceTree()->setCurrentIndex(index);
  }

  // Top-level node for a resource kind, used both as a selection target and as the parent for new
  // nodes.
  model::CTreeNode* Root(int kind) { return m_project.tree.TopLevel(kind); }

  // Records every question, message and text prompt, answering each from replies queued with
  // ReplyYesNo, ReplyText and ReplyAnswer.
  platform::RecordingUi m_ui;
  // Installs m_ui as the active UI for the fixture's lifetime; declared after m_ui, so it is built
  // after it and destroyed before it.
  platform::ScopedUi m_installed{m_ui};
  platform::Preferences m_prefs;
  model::CProject m_project;
  // Screen size reported to the form; 1280 by 900 is above the 800 by 600 limit found in
  // SmallScreenQuestion, so other tests are never asked about a small screen.
  QSize m_screen{1280, 900};
  // Counts terminate calls in place of ending the process.
  int m_terminated = 0;
  std::unique_ptr<TTestForm> m_form;
};

TEST_F(VorzelFormTest, TitleIsTheWholeWindowTitle) {
  ConfigureApplication();
  // Qt appends a display name to window titles when one is set.
  EXPECT_TRUE(QGuiApplication::applicationDisplayName().isEmpty());
  // A fresh project has no file name, so the title shows the placeholder and no modified mark.
  TMainForm& form = Shown();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("<new game> - Vorzel 8.2"));
  // Adding a node marks the project modified without telling the form; qWaitFor spins the event
  // loop for up to one second until the asterisk appears.
  m_project.tree.AddAtNode(Root(model::kKindScripts), 3, model::kKindScripts);
  // The tick notices the change on its own.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return form.windowTitle() == QStringLiteral("<new game>* - Vorzel 8.2"); }, 1000));
  // UpdateTitle is called directly after the preference change, so the simple-mode suffix shows
  // without waiting for the tick.
  m_prefs.Advanced = false;
  form.UpdateTitle();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("<new game>* - Vorzel 8.2 (Noob Mode)"));
}

// Collects every shortcut of every QAction under the form, alternates included, and maps each key
// text to its first owner; emplace fails on a repeat, and the message names both actions.
TEST_F(VorzelFormTest, NoTwoActionsShareAShortcut) {
  TMainForm& form = Form();
  std::map<QString, QString> owners;
  int withShortcut = 0;
  for (const QAction* action : form.findChildren<QAction*>()) {
    for (const QKeySequence& key : action->shortcuts()) {
      ++withShortcut;
      const QString text = key.toString();
      const auto [it, added] = owners.emplace(text, action->objectName());
      EXPECT_TRUE(added) << text.toStdString() << ": " << it->second.toStdString() << " and "
                         << action->objectName().toStdString();
    }
  }
  // A lower bound on the count keeps the loop from passing trivially when few actions carry
  // shortcuts.
  EXPECT_GE(withShortcut, 29);
  EXPECT_EQ(Action("AddScript1")->shortcut(), QKeySequence(QStringLiteral("Shift+Ctrl+C")));
}

TEST_F(VorzelFormTest, CommandsFollowTheSelectedNode) {
  Shown();
  // Each row gives the node kind, whether to select the leaf script or the kind's root, the
  // expected caption of the shared create action, and the expected state of the other tree
  // commands.
  const struct {
    int kind;
    bool leaf;
    const char* create;
    bool createOn, duplicateOn, deleteOn, propertiesOn, exportShown;
  } cases[] = {
      {model::kKindScripts, false, "Create Script", true, false, false, false, true},
      {model::kKindScripts, true, "Insert Script", true, true, true, true, true},
      {model::kKindSprites, false, "Create Sprite", true, false, false, false, false},
      {model::kKindSettings, false, "Insert ", false, false, false, true, false},
  };
  // This one script node is the leaf selected in the second row.
  model::CTreeNode* script =
      m_project.tree.AddAtNode(Root(model::kKindScripts), 3, model::kKindScripts);
  for (const auto& c : cases) {
    // Failures are labelled with the row's caption, which differs between all rows.
    SCOPED_TRACE(c.create);
    Select(c.leaf ? script : Root(c.kind));
    // Mnemonic ampersands are removed before comparing, so the check does not depend on the
    // mnemonic letter; the settings row expects Insert followed by a space and nothing else.
    EXPECT_EQ(Action("Add1")->text().remove(QLatin1Char('&')), QString::fromUtf8(c.create));
    EXPECT_EQ(Action("Add1")->isEnabled(), c.createOn);
    EXPECT_EQ(Action("AddGroup1")->isEnabled(), c.kind != model::kKindSettings);
    EXPECT_EQ(Action("Duplicate1")->isEnabled(), c.duplicateOn);
    EXPECT_EQ(Action("Delete1")->isEnabled(), c.deleteOn);
    // Rename must follow exactly the same enabled state as Delete in every row.
    EXPECT_EQ(Action("Rename1")->isEnabled(), c.deleteOn);
    EXPECT_EQ(Action("Properties1")->isEnabled(), c.propertiesOn);
    // Export is checked for visibility, not enablement, and only the two scripts rows expect it
    // shown.
    EXPECT_EQ(Action("Export1")->isVisible(), c.exportShown);
  }
  // Creating follows one rule in the tree, the Resources menu and the tool bar.
  for (const char* name : {"AddSprite1", "AddRoom1", "AddSound1"}) {
    // This runs with the settings root still selected from the last row, so the kind-specific
    // create actions stay enabled even while Add1 is disabled.
    EXPECT_TRUE(Action(name)->isEnabled()) << name;
  }
}

TEST_F(VorzelFormTest, ResourcesOpenTheirWindowsFromTheTree) {
  TMainForm& form = Shown();
  // A sprite opens its properties window.
  Action("AddSprite1")->trigger();
  // Triggering an add action creates the resource and opens its window, the only subwindow so far.
  ASSERT_EQ(form.EditorArea()->subWindowList().size(), 1);
  EXPECT_EQ(form.EditorArea()->subWindowList()[0]->windowTitle(),
            QStringLiteral("Sprite Properties: sprite0"));

  // Enter opens the selected resource as a double click does.
  Action("AddBackground1")->trigger();
  // closeAllSubWindows schedules the frames for deletion; flushing DeferredDelete events removes
  // them from subWindowList before it is checked.
  form.EditorArea()->closeAllSubWindows();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(form.EditorArea()->subWindowList().isEmpty());
  Select(Root(model::kKindBackgrounds)->Child(0));
  // The tree needs focus for the key click to reach it.
  form.ResourceTree()->setFocus();
  QTest::keyClick(form.ResourceTree(), Qt::Key_Return);
  ASSERT_EQ(form.EditorArea()->subWindowList().size(), 1);
  EXPECT_EQ(form.EditorArea()->subWindowList()[0]->windowTitle(),
            QStringLiteral("Background Properties: background0"));
}

TEST_F(VorzelFormTest, RoomsAndPathsOpenTheirEditorsAndCloseAllKeepsTheirChanges) {
  TMainForm& form = Shown();
  Action("AddRoom1")->trigger();
  Action("AddPath1")->trigger();
  // Rooms and paths each open an editor window, listed in the order they were added.
  ASSERT_EQ(form.EditorArea()->subWindowList().size(), 2);
  EXPECT_EQ(form.EditorArea()->subWindowList()[0]->windowTitle(),
            QStringLiteral("Room Properties: room0"));
  EXPECT_EQ(form.EditorArea()->subWindowList()[1]->windowTitle(),
            QStringLiteral("Path Properties: path0"));
  // qobject_cast yields null if the first frame holds another widget type, so the assertion stops
  // before the editor is used.
  auto* room = qobject_cast<editors::TRoomForm*>(form.EditorArea()->subWindowList()[0]->widget());
  ASSERT_NE(room, nullptr);
  // The caption is changed through the editor, so the later check of the project's room shows
  // whether Close All kept the change.
  room->Editor().ChangeRoom([](model::CRoom& r) { r.r_caption = QStringLiteral("kept"); });
  // Clears earlier records so the question list below covers only Close All.
  m_ui.Clear();
  Action("CloseAll1")->trigger();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(form.EditorArea()->subWindowList().isEmpty());
  // Close All must not ask whether to keep the room's change.
  EXPECT_EQ(m_ui.Questions(), QStringList());
  EXPECT_EQ(m_project.rooms.GetAs<model::CRoom>(0)->r_caption, QStringLiteral("kept"));
}

TEST_F(VorzelFormTest, ObjectInformationShowsAllObjectsInOneWindow) {
  TMainForm& form = Shown();
  // Triggered twice, the all-objects information must reuse one window rather than open a second.
  Action("ShowObjectInformation1")->trigger();
  Action("ShowObjectInformation1")->trigger();
  ASSERT_EQ(form.EditorArea()->subWindowList().size(), 1);
  EXPECT_EQ(form.EditorArea()->subWindowList()[0]->windowTitle(),
            QStringLiteral("Information about all Objects"));
  // An object's own window goes when the object is deleted; the window of all stays.
  Action("AddObject1")->trigger();
  auto* object =
      qobject_cast<behaviour::TObjectForm*>(form.EditorArea()->currentSubWindow()->widget());
  ASSERT_NE(object, nullptr);
  // The object form's button opens the per-object information window, which becomes the current
  // subwindow.
  testing_support::Child<QPushButton>(*object, "ShowInformationBtn")->click();
  EXPECT_EQ(form.EditorArea()->currentSubWindow()->windowTitle(),
            QStringLiteral("Information about: object0"));
  // Queues the yes answer for the delete confirmation.
  m_ui.ReplyYesNo(true);
  Action("Delete1")->trigger();
  // After the deferred deletes, both the object's editor and its own information window are gone,
  // leaving only the all-objects window.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(form.EditorArea()->subWindowList().size(), 1);
  EXPECT_EQ(form.EditorArea()->subWindowList()[0]->windowTitle(),
            QStringLiteral("Information about all Objects"));
}

TEST_F(VorzelFormTest, ScriptsAreImportedAndExportedFromTheScriptsMenu) {
  TMainForm& form = Shown();
  EXPECT_FALSE(Action("ExportScripts1")->isEnabled()) << "no script yet";
  const QString folder = FreshFolder();
  {
    // The file holds two scripts, each started by a #define line, with CRLF endings; importing it
    // yields two scripts.
    QFile file(folder + QStringLiteral("pack.vzl"));
    file.open(QIODevice::WriteOnly);
    file.write("#define one\r\na = 1;\r\n#define two\r\nb = 2;\r\n");
  }
  // The queued text answers the import's open-file prompt.
  m_ui.ReplyText(folder + QStringLiteral("pack.vzl"));
  Action("ImportScripts1")->trigger();
  ASSERT_EQ(m_project.scripts.Count(), 2);
  // The chosen file's folder is stored in ScriptDir without the trailing slash FreshFolder
  // returns.
  EXPECT_EQ(m_prefs.ScriptDir + QLatin1Char('/'), folder);
  EXPECT_TRUE(Action("ExportScripts1")->isEnabled());
  // With the group "pack" selected, the menu and the tree export that group.
  Select(Root(model::kKindScripts)->Child(0));
  EXPECT_EQ(Action("ExportScripts1")->text(), QStringLiteral("&Export Group of Scripts..."));
  // The save prompt gets a name with no extension; the export adds .vzl, as the file opened below
  // shows.
  m_ui.ReplyText(folder + QStringLiteral("out"));
  Action("Export1")->trigger();
  QFile out(folder + QStringLiteral("out.vzl"));
  ASSERT_TRUE(out.open(QIODevice::ReadOnly));
  // Exporting the group must reproduce the imported file byte for byte, CRLF endings included.
  EXPECT_EQ(out.readAll(), QByteArray("#define one\r\na = 1;\r\n#define two\r\nb = 2;\r\n"));
  EXPECT_TRUE(m_ui.Messages().isEmpty());
  // form is otherwise unused here; the cast keeps it from drawing an unused-variable warning.
  static_cast<void>(form);
}

TEST_F(VorzelFormTest, ResourcesAreExportedAndImportedFromTheFileMenu) {
  Shown();
  Action("AddSprite1")->trigger();
  Action("AddScript1")->trigger();
  // Closes the editor windows the two adds opened before the export starts.
  for (QMdiSubWindow* window : m_form->findChild<QMdiArea*>()->subWindowList()) {
    window->close();
  }
  const QString file = FreshFolder() + QStringLiteral("level1.vzres");
  // Answers the export's save prompt with the target path.
  m_ui.ReplyText(file);
  // The export dialog is modal and blocks inside trigger, so its choices are made from a
  // zero-delay timer that runs inside the dialog's own event loop.
  QTimer::singleShot(0, [] {
    auto* form = qobject_cast<TExportForm*>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    // Toggles the scripts choice; after the import the script count stays at one and the import
    // dialog's scripts box is disabled.
    testing_support::Child<QCheckBox>(*form, "ScriptsCheck")->click();
    form->accept();
  });
  Action("ExportResources1")->trigger();
  ASSERT_TRUE(QFile::exists(file));

  // Importing it back keeping both: a second sprite, under a group named after the file.
  m_ui.ReplyText(file);
  // The same timer pattern fills in the import dialog: keep both copies and put the imported
  // resources in a group.
  QTimer::singleShot(0, [] {
    auto* form = qobject_cast<TImportForm*>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(testing_support::Child<QCheckBox>(*form, "ScriptsCheck")->isEnabled());
    testing_support::Child<QRadioButton>(*form, "BothBtn")->click();
    testing_support::Child<QCheckBox>(*form, "GroupCheck")->click();
    form->accept();
  });
  Action("ImportResources1")->trigger();
  EXPECT_EQ(m_ui.Messages(), QStringList());
  ASSERT_EQ(m_project.sprites.Count(), 2);
  EXPECT_EQ(m_project.scripts.Count(), 1);
  // Child(1) of the sprites root is the group named after the file, without its extension.
  EXPECT_EQ(Root(model::kKindSprites)->Child(1)->text, QStringLiteral("level1"));
  // The title keeps the placeholder name and gains the modified mark after the import.
  EXPECT_EQ(m_form->windowTitle(), QStringLiteral("<new game>* - Vorzel 8.2"));

  // The second import is refused: two sprites have the same name now.
  m_ui.ReplyText(file);
  // No timer is queued this time, so the test would hang if a modal dialog opened; the refusal
  // comes before any dialog.
  Action("ImportResources1")->trigger();
  EXPECT_EQ(m_ui.Messages(),
            QStringList{QStringLiteral("Not all current resources have different names. Resources "
                                       "can only be imported if all have different names.")});
}

TEST_F(VorzelFormTest, RunningAndCreatingAnExecutableNeedARoom) {
  Shown();
  // Each of the three commands is tried on an empty project and must show the same single message;
  // clearing between them limits each check to one command.
  for (const char* command : {"Run1", "Debug1", "Createstandalone1"}) {
    m_ui.Clear();
    Action(command)->trigger();
    EXPECT_EQ(m_ui.Messages(),
              QStringList{QStringLiteral("A game must have at least one room to run.")})
        << command;
  }
  EXPECT_EQ(Action("Run1")->shortcut(), QKeySequence(Qt::Key_F5));
  EXPECT_EQ(Action("Debug1")->shortcut(), QKeySequence(Qt::Key_F6));

  // With a room, Create Executable asks for the name and writes the game with the runner the
  // build packed beside the program.
  Action("AddRoom1")->trigger();
  const QString exe = FreshFolder() + QStringLiteral("game.exe");
  m_ui.Clear();
  // The target path answers the executable's name prompt.
  m_ui.ReplyText(exe);
  Action("Createstandalone1")->trigger();
  EXPECT_EQ(m_ui.Questions(), QStringList());
  EXPECT_EQ(m_ui.Messages(), QStringList());
  // isExecutable is false for a missing file, so this checks both that the file was written and
  // that it is executable.
  EXPECT_TRUE(QFileInfo(exe).isExecutable());
}

TEST_F(VorzelFormTest, ResourceWindowsOpenOncePerResourceAndCloseBeforeTheirResource) {
  TMainForm& form = Shown();
  Action("AddBackground1")->trigger();
  Action("AddFont1")->trigger();
  ASSERT_EQ(form.EditorArea()->subWindowList().size(), 2);
  EXPECT_EQ(form.EditorArea()->subWindowList()[0]->windowTitle(),
            QStringLiteral("Background Properties: background0"));

  // Opening the background again shows its one window.
  model::CTreeNode* background = Root(model::kKindBackgrounds)->Child(0);
  Select(background);
  // Properties on an already open background must not add a frame.
  Action("Properties1")->trigger();
  EXPECT_EQ(form.EditorArea()->subWindowList().size(), 2);

  // Deleting the background is expected to close its window as well, leaving only the font's
  // window.
  m_ui.ReplyYesNo(true);
  Action("Delete1")->trigger();
  QCoreApplication::processEvents();
  ASSERT_EQ(form.EditorArea()->subWindowList().size(), 1);
  EXPECT_FALSE(m_project.backgrounds.Exists(0));
  EXPECT_EQ(form.EditorArea()->subWindowList()[0]->windowTitle(),
            QStringLiteral("Font Properties: font0"));
}

TEST_F(VorzelFormTest, WindowsShowTheirIconsAndTheWholeWindowFits) {
  ConfigureApplication();
  // ConfigureApplication must leave the application with a window icon.
  EXPECT_FALSE(QGuiApplication::windowIcon().isNull());
  TMainForm& form = Shown();
  // The form is sized to nine tenths of the available screen so the layout check runs at a
  // realistic size.
  form.resize(QGuiApplication::primaryScreen()->availableGeometry().size() * 9 / 10);
  Action("AddBackground1")->trigger();
  Action("AddSound1")->trigger();
  EXPECT_TRUE(testing_support::LaidOutInFull(form));
  const auto picture = [](const QIcon& icon) { return icon.pixmap(16, 16).toImage(); };
  for (QMdiSubWindow* frame : form.EditorArea()->subWindowList()) {
    // Titles starting with Sound mark the sound window; the other frame here is the background's.
    const int kind = frame->windowTitle().startsWith(QStringLiteral("Sound"))
                         ? model::kKindSounds
                         : model::kKindBackgrounds;
    // Icons are compared as 16 by 16 images, since QIcon offers no equality operator.
    EXPECT_EQ(picture(frame->windowIcon()), picture(KindIcon(kind)));
    // Wide enough for the whole title.
    QFont bold = frame->font();
    bold.setBold(true);
    // The frame must be wider than its title drawn in bold, with a margin to spare.
    EXPECT_GT(frame->width(), QFontMetrics(bold).horizontalAdvance(frame->windowTitle()) + 60)
        << frame->windowTitle().toStdString();
  }
  // Stores images of the form under the name main.
  testing_support::SaveScreenshots(form, QStringLiteral("main"));

  // The logo's lettering follows a dark palette.
  const QImage lightLogo = form.findChild<QLabel*>(QStringLiteral("Logo"))->pixmap().toImage();
  const QPalette light = QApplication::palette();
  QApplication::setPalette(testing_support::DarkPalette());
  QCoreApplication::processEvents();
  EXPECT_NE(form.findChild<QLabel*>(QStringLiteral("Logo"))->pixmap().toImage(), lightLogo);
  QApplication::setPalette(light);
}

TEST_F(VorzelFormTest, TheTutorialsButtonsKeepTheirPlaces) {
  // With the tutorial preference on, the form shows the tutorial panel.
  m_prefs.Tutorial = true;
  TMainForm& form = Shown();
  auto* previous = form.findChild<QPushButton*>(QStringLiteral("PreviousBtn"));
  auto* next = form.findChild<QPushButton*>(QStringLiteral("NextBtn"));
  ASSERT_NE(previous, nullptr);
  ASSERT_NE(next, nullptr);
  ASSERT_TRUE(form.findChild<QWidget*>(QStringLiteral("TutorialPanel"))->isVisible());
  EXPECT_TRUE(testing_support::LaidOutInFull(form));
  EXPECT_TRUE(previous->isVisible());
  EXPECT_FALSE(previous->isEnabled()) << "the first page";
  EXPECT_TRUE(next->isEnabled());
  // Button positions are captured on the first page to check that paging does not move them.
  const QPoint previousAt = previous->pos();
  const QPoint nextAt = next->pos();
  testing_support::SaveScreenshots(form, QStringLiteral("main-tutorial"));

  next->click();
  QCoreApplication::processEvents();
  EXPECT_TRUE(previous->isEnabled());
  EXPECT_EQ(previous->pos(), previousAt);
  EXPECT_EQ(next->pos(), nextAt);
  EXPECT_TRUE(testing_support::LaidOutInFull(form));
}

TEST_F(VorzelFormTest, TheWindowMenuListsTheOpenEditors) {
  TMainForm& form = Shown();
  auto* menu = form.findChild<QMenu*>(QStringLiteral("WindowMenu"));
  ASSERT_NE(menu, nullptr);
  // Emitting aboutToShow makes the form rebuild the menu; only checkable items are collected, each
  // prefixed with a star when checked, so separators and fixed commands are left out.
  const auto items = [menu] {
    emit menu->aboutToShow();
    QStringList shown;
    for (const QAction* action : menu->actions()) {
      if (action->isCheckable()) {
        shown << (action->isChecked() ? QStringLiteral("* ") : QStringLiteral("  ")) +
                     action->text();
      }
    }
    return shown;
  };
  // With no editors open the list is empty.
  EXPECT_TRUE(items().isEmpty());
  Action("AddBackground1")->trigger();
  Action("AddSound1")->trigger();
  // Items are numbered in opening order, and the active window, the last one opened, is the
  // checked one.
  EXPECT_EQ(items(), (QStringList{QStringLiteral("  &1 Background Properties: background0"),
                                  QStringLiteral("* &2 Sound Properties: sound0")}));
  // Choosing an item brings its window to the front; the list is made anew each time.
  for (QAction* action : menu->actions()) {
    // Finds the first item by its &1 caption and triggers it once.
    if (action->text().startsWith(QStringLiteral("&1"))) {
      action->trigger();
      break;
    }
  }
  EXPECT_EQ(form.EditorArea()->activeSubWindow()->windowTitle(),
            QStringLiteral("Background Properties: background0"));
  // After the switch the check mark moves to the first item while the numbering stays.
  EXPECT_EQ(items(), (QStringList{QStringLiteral("* &1 Background Properties: background0"),
                                  QStringLiteral("  &2 Sound Properties: sound0")}));
}

TEST_F(VorzelFormTest, TheTreeMenuHasAMnemonicForEveryCommand) {
  TMainForm& form = Shown();
  // With the scripts root selected, Add1 inserts a script and opens the tree menu examined below.
  Select(Root(model::kKindScripts));
  Action("Add1")->trigger();
  auto* menu = form.findChild<QMenu*>(QStringLiteral("ResourceMenu"));
  ASSERT_NE(menu, nullptr);
  QString keys;
  // Each visible, non-separator item must have an ampersand, and the lowercased letter after the
  // first one must not repeat among the items.
  for (const QAction* action : menu->actions()) {
    if (action->isSeparator() || !action->isVisible()) {
      continue;
    }
    const qsizetype at = action->text().indexOf(QLatin1Char('&'));
    ASSERT_GE(at, 0) << action->text().toStdString();
    const QChar key = action->text().at(at + 1).toLower();
    EXPECT_FALSE(keys.contains(key)) << action->text().toStdString();
    keys += key;
  }
  EXPECT_EQ(Action("Add1")->text(), QStringLiteral("&Insert Script"));
}

TEST_F(VorzelFormTest, ARenameInAWindowShowsInTheTreeAtOnce) {
  TMainForm& form = Shown();
  Action("AddSound1")->trigger();
  ASSERT_EQ(form.EditorArea()->subWindowList().size(), 1);
  QMdiSubWindow* frame = form.EditorArea()->subWindowList()[0];
  auto* name = frame->widget()->findChild<QLineEdit*>(QStringLiteral("NameEdit"));
  ASSERT_NE(name, nullptr);
  // Typing replaces the selected name key by key; the tree and model must already show the new
  // name when typing ends, with no separate commit.
  name->selectAll();
  QTest::keyClicks(name, QStringLiteral("snd_jump"));
  EXPECT_EQ(Root(model::kKindSounds)->Child(0)->text, QStringLiteral("snd_jump"));
  // Checks the model's data as well as the node's text, so views show the new name too.
  EXPECT_EQ(m_project.tree.data(m_project.tree.IndexOf(Root(model::kKindSounds)->Child(0))),
            QStringLiteral("snd_jump"));
  EXPECT_EQ(frame->windowTitle(), QStringLiteral("Sound Properties: snd_jump"));
}

TEST_F(VorzelFormTest, TreeCommandsWorkOnScripts) {
  TMainForm& form = Shown();
  Select(Root(model::kKindScripts));
  // Two inserts under the scripts root make two scripts, and the second, script1, is left
  // selected.
  Action("Add1")->trigger();
  Action("Add1")->trigger();
  EXPECT_EQ(m_project.scripts.Count(), 1 + 1);
  model::CTreeNode* selected = form.SelectedNode();
  ASSERT_NE(selected, nullptr);
  EXPECT_EQ(selected->text, QStringLiteral("script1"));
  // Duplicate creates script2, selects it, and places it at row 1 under its parent.
  Action("Duplicate1")->trigger();
  EXPECT_EQ(form.SelectedNode()->text, QStringLiteral("script2"));
  EXPECT_EQ(form.SelectedNode()->Row(), 1);

  m_ui.ReplyYesNo(true);
  Action("Delete1")->trigger();
  // Slot 2, script2's, must be empty after the confirmed delete.
  EXPECT_FALSE(m_project.scripts.Exists(2));
  EXPECT_EQ(m_ui.Questions(),
            QStringList{QStringLiteral(
                "You are about to delete script2. This will be permanent. Continue?")});

  // Sorting the root's children by name must put script0 ahead of the node renamed to zeta.
  m_project.tree.RenameNode(Root(model::kKindScripts)->Child(0), QStringLiteral("zeta"));
  Select(Root(model::kKindScripts));
  Action("Sort1")->trigger();
  EXPECT_EQ(Root(model::kKindScripts)->Child(0)->text, QStringLiteral("script0"));
}

TEST_F(VorzelFormTest, RenamingInPlaceRenamesTheResource) {
  TMainForm& form = Shown();
  Select(Root(model::kKindScripts));
  // Rename is disabled while a root is selected.
  EXPECT_FALSE(Action("Rename1")->isEnabled());
  Action("AddScript1")->trigger();
  // Rename opens an in-place editor, found as a line edit inside the tree's viewport.
  Action("Rename1")->trigger();
  auto* editor = form.ResourceTree()->viewport()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->setText(QStringLiteral("scr_player"));
  // Return commits the editor; processEvents lets the commit reach the resource and the tree.
  QTest::keyClick(editor, Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_EQ(m_project.scripts.NameOf(0), QStringLiteral("scr_player"));
  EXPECT_EQ(form.SelectedNode()->text, QStringLiteral("scr_player"));
}

TEST_F(VorzelFormTest, DragAndDropRules) {
  // Only Form is used: the drag rules are checked on the model and need no shown window.
  Form();
  m_ui.ReplyText(QStringLiteral("group"));
  model::CTreeNode* group =
      m_project.tree.AddAtNode(Root(model::kKindScripts), 2, model::kKindScripts);
  model::CTreeNode* script =
      m_project.tree.AddAtNode(Root(model::kKindScripts), 3, model::kKindScripts);
  QAbstractItemModel* model = m_form->ResourceTree()->model();
  // InternalMove limits the view to moves within the tree itself.
  EXPECT_EQ(m_form->ResourceTree()->dragDropMode(), QAbstractItemView::InternalMove);
  // The caller owns what mimeData returns, so it is wrapped in a unique_ptr; a null result means
  // the node cannot be dragged.
  const auto mime = [&](model::CTreeNode* node) {
    return std::unique_ptr<QMimeData>(model->mimeData({m_project.tree.IndexOf(node)}));
  };
  // A root cannot be dragged at all.
  EXPECT_EQ(mime(Root(model::kKindScripts)), nullptr);
  const auto data = mime(script);
  ASSERT_NE(data, nullptr);
  const struct {
    model::CTreeNode* target;
    bool accepted;
  } cases[] = {
      {Root(model::kKindSprites), false}, {Root(model::kKindScripts), true}, {group, true}};
  for (const auto& c : cases) {
    // Row -1 with the target as parent asks about a drop onto the item itself; the script is
    // refused under the sprites root and accepted under its own root or the group.
    EXPECT_EQ(
        model->canDropMimeData(data.get(), Qt::MoveAction, -1, 0, m_project.tree.IndexOf(c.target)),
        c.accepted)
        << c.target->text.toStdString();
  }
  // The model moves the node itself, so the view is told there is nothing left to remove.
  model->dropMimeData(data.get(), Qt::MoveAction, -1, 0, m_project.tree.IndexOf(group));
  // After the drop the script node hangs under the group.
  EXPECT_EQ(script->Parent(), group);
}

TEST_F(VorzelFormTest, SimpleModeHidesAndRefusesAdvancedCommands) {
  m_prefs.Advanced = false;
  TMainForm& form = Shown();
  for (const char* name : {"ImportResources1", "ExportResources1", "Preferences1", "AddScript1",
                           "AddPath1", "FindResource1", "AddGroup1", "Sort1"}) {
    // Each advanced command must be hidden in simple mode.
    EXPECT_FALSE(Action(name)->isVisible()) << name;
  }
  // Sends AddScript1's Shift+Ctrl+C shortcut to the window; like the direct triggers after it, it
  // must do nothing while simple mode is on.
  QTest::keyClick(&form, Qt::Key_C, Qt::ShiftModifier | Qt::ControlModifier);
  Action("AddScript1")->trigger();
  Action("FindResource1")->trigger();
  EXPECT_EQ(m_project.scripts.Count(), 0);
  // An empty history shows FindResource1 raised no prompt either.
  EXPECT_TRUE(m_ui.History().empty());

  // The mode change brings them back, and the shortcut works.
  Action("AdvancedMode1")->trigger();
  EXPECT_TRUE(m_prefs.Advanced);
  EXPECT_TRUE(Action("AdvancedMode1")->isChecked());
  EXPECT_TRUE(Action("AddScript1")->isVisible());
  QTest::keyClick(&form, Qt::Key_C, Qt::ShiftModifier | Qt::ControlModifier);
  // Only the key press after the mode change made a script.
  EXPECT_EQ(m_project.scripts.Count(), 1);
}

TEST_F(VorzelFormTest, StartupOpensTheCommandLineFileAfterTheWindowShows) {
  const QString folder = FreshFolder() + QStringLiteral("My Games/");
  QDir().mkpath(folder);
  const QString file = folder + QStringLiteral("a.vz81");
  model::CProject saved;
  saved.tree.AddAtNode(saved.tree.TopLevel(model::kKindScripts), 3, model::kKindScripts);
  ASSERT_TRUE(model::SaveProject(file, saved, {}, {}));
  // The folder name contains a space, so the path splits into two arguments, and the form is
  // expected to join them back into the one file name.
  const QStringList arguments = file.split(QLatin1Char(' '));
  ASSERT_EQ(arguments.size(), 2);

  TMainForm& form = Form(arguments);
  form.show();
  // The file is not opened by the constructor or by show; it opens only when the queued work runs
  // in processEvents.
  EXPECT_TRUE(form.Logic().FileName().isEmpty());
  QCoreApplication::processEvents();
  EXPECT_EQ(form.Logic().FileName(), file);
  // Opening puts the file at the head of the recent list.
  EXPECT_EQ(m_prefs.Recent[0], file);
  EXPECT_EQ(m_project.scripts.Count(), 1);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("a.vz81 - Vorzel 8.2"));

  // The first-show work runs once: showing again opens nothing anew.
  m_project.tree.AddAtNode(Root(model::kKindScripts), 3, model::kKindScripts);
  form.hide();
  form.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(m_project.scripts.Count(), 2);
}

TEST_F(VorzelFormTest, LoadLastWithAMissingFileStartsANewProjectSilently) {
  m_prefs.LoadLast = true;
  const QString deleted = FreshFolder() + QStringLiteral("deleted.vz81");
  // The first recent entry names a file never created in a fresh folder.
  m_prefs.Recent[0] = deleted;
  TMainForm& form = Shown();
  EXPECT_TRUE(form.Logic().FileName().isEmpty());
  // No message or question is shown, and the missing entry stays in the recent list.
  EXPECT_TRUE(m_ui.History().empty());
  EXPECT_EQ(m_prefs.Recent[0], deleted);
}

TEST_F(VorzelFormTest, RecentFilesMenuFollowsTheList) {
  TMainForm& form = Shown();
  // Slots 0 and 2 are filled and slot 1 left empty; captions keep each slot's number, 1 and 3, and
  // show only the file name.
  m_prefs.Recent[0] = QStringLiteral("/games/first.vz81");
  m_prefs.Recent[2] = QStringLiteral("/games/third.vzk");
  QMenu* file = form.menuBar()->actions().first()->menu();
  QMenu* recent = nullptr;
  // The last action in the File menu that carries a submenu is taken as the recent files list.
  for (QAction* action : file->actions()) {
    if (action->menu() != nullptr) {
      recent = action->menu();
    }
  }
  ASSERT_NE(recent, nullptr);
  const auto shown = [&] {
    // The recent items are refreshed when the File menu is about to show, so emitting the signal
    // updates them as opening the menu would.
    Q_EMIT file->aboutToShow();
    QStringList captions;
    for (QAction* action : recent->actions()) {
      if (action->isVisible() && !action->isSeparator()) {
        captions << action->text();
      }
    }
    return captions;
  };
  EXPECT_EQ(shown(), (QStringList{QStringLiteral("&1 first.vz81"), QStringLiteral("&3 third.vzk"),
                                  QStringLiteral("&Clear Recent Files")}));
  // With ShowRecent off the files are hidden, but the clear command stays.
  m_prefs.ShowRecent = false;
  EXPECT_EQ(shown(), QStringList{QStringLiteral("&Clear Recent Files")});
}

TEST_F(VorzelFormTest, ProjectFilesDroppedOnTheWindowOpen) {
  TTestForm& form = Shown();
  const QString file = FreshFolder() + QStringLiteral("dropped.vz81");
  model::CProject saved;
  ASSERT_TRUE(model::SaveProject(file, saved, {}, {}));
  QMimeData data;
  // The drop carries a picture first and the project second; the project is the one that ends up
  // open.
  data.setUrls(
      {QUrl::fromLocalFile(QStringLiteral("/elsewhere/picture.png")), QUrl::fromLocalFile(file)});
  QDropEvent drop(QPointF(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  // TTestForm makes the protected dropEvent callable, so the drop is handed over directly.
  form.dropEvent(&drop);
  EXPECT_EQ(form.Logic().FileName(), file);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("dropped.vz81 - Vorzel 8.2"));
}

TEST_F(VorzelFormTest, SmallScreenQuestion) {
  // One pixel narrower than 800 triggers the question; answering no calls terminate once.
  m_screen = QSize(799, 600);
  m_ui.ReplyYesNo(false);
  Shown();
  EXPECT_EQ(m_ui.Questions(), QStringList{kSmallScreenQuestion});
  EXPECT_EQ(m_terminated, 1);

  m_ui.Clear();
  // Answering yes leaves the count at one, so the form carries on.
  m_ui.ReplyYesNo(true);
  Shown();
  EXPECT_EQ(m_terminated, 1);

  m_ui.Clear();
  // At exactly 800 by 600 nothing is asked.
  m_screen = QSize(800, 600);
  Shown();
  EXPECT_TRUE(m_ui.Questions().isEmpty());
}

TEST_F(VorzelFormTest, ClosingAsksAboutUnsavedChanges) {
  TMainForm& form = Shown();
  m_project.tree.AddAtNode(Root(model::kKindScripts), 3, model::kKindScripts);
  // Cancel on the unsaved-changes question makes close return false, and the window stays shown.
  m_ui.ReplyAnswer(platform::Ui::Answer::Cancel);
  EXPECT_FALSE(form.close());
  EXPECT_TRUE(form.isVisible());
  // Yes with a save the user cancels keeps the window too.
  m_ui.ReplyAnswer(platform::Ui::Answer::Yes).ReplyText(std::nullopt);
  EXPECT_FALSE(form.close());
  // No discards the changes and the window closes.
  m_ui.ReplyAnswer(platform::Ui::Answer::No);
  EXPECT_TRUE(form.close());
  // Every queued reply was used, and no question arrived without a reply.
  EXPECT_EQ(m_ui.UnusedReplies(), 0);
  EXPECT_TRUE(m_ui.Unexpected().isEmpty());
}

TEST_F(VorzelFormTest, GeometryComesFromAndGoesToThePreferences) {
  TMainForm& form = Form();
  // The constructor applies the fixture's stored rectangle before the window is shown.
  EXPECT_EQ(form.geometry(), QRect(30, 40, 700, 450));
  form.setGeometry(50, 60, 600, 400);
  // StoreGeometry copies the current rectangle and maximized state back into the preferences.
  form.StoreGeometry();
  EXPECT_EQ(m_prefs.FormLeft, 50);
  EXPECT_EQ(m_prefs.FormTop, 60);
  EXPECT_EQ(m_prefs.FormWidth, 600);
  EXPECT_EQ(m_prefs.FormHeight, 400);
  EXPECT_FALSE(m_prefs.FormMaximized);

  m_prefs.FormMaximized = true;
  // A form built after FormMaximized is set starts maximized; Form destroys the earlier one.
  EXPECT_TRUE(Form().windowState() & Qt::WindowMaximized);
}

TEST_F(VorzelFormTest, AStoredSizeLargerThanTheScreenIsShrunkToFit) {
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  for (const bool maximized : {false, true}) {
    SCOPED_TRACE(maximized ? "maximized" : "normal");
    // As stored on a screen twice as large, or at half the scale.
    m_prefs.FormLeft = 200;
    m_prefs.FormTop = 100;
    // The stored size exceeds the available area by 200 and 300 pixels.
    m_prefs.FormWidth = available.width() + 200;
    m_prefs.FormHeight = available.height() + 300;
    m_prefs.FormMaximized = maximized;
    TMainForm& form = Shown();
    // showNormal leaves the maximized state, so the normal geometry is checked in both passes.
    form.showNormal();
    QCoreApplication::processEvents();
    // frameGeometry includes the title bar and borders, so the whole window must fit inside the
    // available area.
    EXPECT_TRUE(available.contains(form.frameGeometry()))
        << form.frameGeometry().width() << " x " << form.frameGeometry().height();
    EXPECT_TRUE(testing_support::LaidOutInFull(form));
  }
}

// An editor window that notes whether it was closed by Close All.
class NotingEditor final : public QWidget {
 public:
  // Keeps references to the form and to the test's vector, and the number it reports.
  NotingEditor(const TMainForm& form, std::vector<int>& closed, int number)
      : m_form(form), m_closed(closed), m_number(number) {}

 protected:
  // Records its number as positive when the form reports ClosingAll during the close and negative
  // otherwise, then lets QWidget accept the event.
  void closeEvent(QCloseEvent* event) override {
    m_closed.push_back(m_form.ClosingAll() ? m_number : -m_number);
    QWidget::closeEvent(event);
  }

 private:
  const TMainForm& m_form;
  // Shared with the test, which reads the order of closes from it.
  std::vector<int>& m_closed;
  int m_number;
};

TEST_F(VorzelFormTest, EditorWindowsArePlacedAndClosedTogether) {
  TMainForm& form = Shown();
  form.resize(1000, 700);
  std::vector<int> closed;
  for (int number = 1; number <= 3; ++number) {
    // Each editor is wrapped in a new subwindow frame in the editor area.
    QMdiSubWindow* window = form.EditorArea()->addSubWindow(new NotingEditor(form, closed, number));
    window->resize(300, 200);
    window->show();
  }
  QMdiSubWindow* first = form.EditorArea()->subWindowList().first();
  const QSize area = form.EditorArea()->viewport()->size();
  // The first window is moved partly past the bottom-right corner; CorrectMDIPosition brings its
  // 300 by 200 frame back so it ends 8 pixels short of the viewport's right and bottom edges.
  first->move(area.width() - 100, area.height() - 50);
  form.CorrectMDIPosition(first);
  EXPECT_EQ(first->pos(), QPoint(area.width() - 308, area.height() - 208));

  Action("CloseAll1")->trigger();
  // Close All closes the newest window first, and each editor sees ClosingAll true while it
  // closes.
  EXPECT_EQ(closed, (std::vector<int>{3, 2, 1}));
  // The flag is cleared once Close All finishes.
  EXPECT_FALSE(form.ClosingAll());
}

TEST_F(VorzelFormTest, TheScriptsMenuShowsOneWindowOfEachInformationAndOneForEachSearch) {
  TMainForm& form = Shown();
  // A background is added and its window closed, so the project has one named resource and the
  // area starts empty.
  Action("AddBackground1")->trigger();
  form.EditorArea()->closeAllSubWindows();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  const auto titles = [&form] {
    QStringList list;
    for (const QMdiSubWindow* frame : form.EditorArea()->subWindowList()) {
      list << frame->windowTitle();
    }
    return list;
  };
  // Returns an empty string when the list has too few rows, so a missing line fails the comparison
  // instead of reading a null item.
  const auto lineOf = [](const QMdiSubWindow* frame, int row) {
    QListWidget* list = frame->widget()->findChild<QListWidget*>();
    return list->count() > row ? list->item(row)->text() : QString();
  };

  Action("ShowResourceNames1")->trigger();
  Action("CheckAllScripts1")->trigger();
  ASSERT_EQ(titles(), (QStringList{"All Resource Names", "Checking All Scripts"}));
  QMdiSubWindow* names = form.EditorArea()->subWindowList()[0];
  // Each line names a resource followed by its kind.
  EXPECT_EQ(lineOf(names, 0), QStringLiteral("background0: background"));
  EXPECT_TRUE(testing_support::LaidOutInFull(*names->widget()));

  // Asked again, the window is recomputed and brought to the front.
  m_project.backgrounds.SetName(0, QStringLiteral("bk_sky"));
  Action("ShowResourceNames1")->trigger();
  EXPECT_EQ(form.EditorArea()->subWindowList().size(), 2);
  EXPECT_EQ(form.EditorArea()->activeSubWindow(), names);
  EXPECT_EQ(lineOf(names, 0), QStringLiteral("bk_sky: background"));

  // A click opens the resource a line names.
  QListWidget* list = names->widget()->findChild<QListWidget*>();
  // Clicking the centre of the first line opens that background's properties.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualItemRect(list->item(0)).center());
  EXPECT_TRUE(titles().contains(QStringLiteral("Background Properties: bk_sky")));

  // Three replies: two searches for x, then a cancelled prompt; each search opens its own window,
  // so two frames share the title and the cancel adds none.
  m_ui.ReplyText(QStringLiteral("x")).ReplyText(QStringLiteral("x")).ReplyText(std::nullopt);
  for (int i = 0; i < 3; ++i) {
    Action("SearchinScripts1")->trigger();
  }
  EXPECT_EQ(titles().count(QStringLiteral("Searching Scripts for \"x\"")), 2);

  Action("CloseAll1")->trigger();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(titles().isEmpty());
  // Closed windows are made anew.
  Action("CheckResourceNames1")->trigger();
  EXPECT_EQ(titles(), QStringList{"Checking Resource Names"});
}

TEST_F(VorzelFormTest, ScriptsOpenInTheirWindowAndAtTheLineACheckNames) {
  TMainForm& form = Shown();
  Action("AddScript1")->trigger();
  ASSERT_EQ(form.EditorArea()->subWindowList().size(), 1);
  QMdiSubWindow* frame = form.EditorArea()->subWindowList().front();
  EXPECT_EQ(frame->windowTitle(), QStringLiteral("Script Properties: script0"));
  auto* script = qobject_cast<script::TScriptForm*>(frame->widget());
  ASSERT_NE(script, nullptr);
  script->Editor().SetTheText(QStringLiteral("a = 1\nb = = 2\nc = 3"));
  script->Editor().Model().ShowPosition(2, 5);
  QTest::keyClicks(script->Editor().View(), QStringLiteral("4"));

  Action("CheckAllScripts1")->trigger();
  QMdiSubWindow* check = form.EditorArea()->activeSubWindow();
  ASSERT_EQ(check->windowTitle(), QStringLiteral("Checking All Scripts"));
  QListWidget* list = check->widget()->findChild<QListWidget*>();
  ASSERT_EQ(list->item(0)->text(),
            QStringLiteral("In script script0 line 2 pos 5: Unexpected symbol in expression."));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualItemRect(list->item(0)).center());
  EXPECT_EQ(form.EditorArea()->activeSubWindow(), frame);
  EXPECT_EQ(script->Editor().Model().CursorRow(), 1);

  // Close All keeps the changes without asking.
  Action("CloseAll1")->trigger();
  EXPECT_TRUE(m_ui.Questions().isEmpty());
  // The kept text has CRLF line ends, although the editor was given LF.
  EXPECT_EQ(m_project.scripts.GetAs<model::CScript>(0)->s_text,
            QStringLiteral("a = 1\r\nb = = 2\r\nc = 34"));
}

TEST_F(VorzelFormTest, OneTriggerWindowOpensAtTheTriggerAsked) {
  TMainForm& form = Shown();
  // Two triggers are added; the first condition is incomplete.
  for (const char* condition : {"a = ", "return true"}) {
    const int index = m_project.triggers.Add();
    m_project.triggers.Get(index)->i_condition = QString::fromLatin1(condition);
  }
  // Opened twice, the triggers window stays one frame, with the first trigger selected.
  Action("DefineTriggers1")->trigger();
  Action("DefineTriggers1")->trigger();
  ASSERT_EQ(form.EditorArea()->subWindowList().size(), 1);
  QMdiSubWindow* triggers = form.EditorArea()->subWindowList().front();
  EXPECT_EQ(triggers->windowTitle(), QStringLiteral("Triggers"));
  QListWidget* list = triggers->widget()->findChild<QListWidget*>();
  EXPECT_EQ(list->currentRow(), 0);

  // A check's line about a trigger selects it in the same window.
  m_project.triggers.Get(0)->i_condition = QStringLiteral("return true");
  m_project.triggers.Get(1)->i_condition = QStringLiteral("b = ");
  Action("CheckAllScripts1")->trigger();
  QListWidget* lines = form.EditorArea()->activeSubWindow()->widget()->findChild<QListWidget*>();
  ASSERT_TRUE(lines->item(0)->text().startsWith(QStringLiteral("In Trigger Trigger1")))
      << lines->item(0)->text().toStdString();
  // Clicking the line activates the existing triggers window and selects row 1; the only other
  // frame is the check's.
  QTest::mouseClick(lines->viewport(), Qt::LeftButton, {},
                    lines->visualItemRect(lines->item(0)).center());
  EXPECT_EQ(form.EditorArea()->activeSubWindow(), triggers);
  EXPECT_EQ(list->currentRow(), 1);
  EXPECT_EQ(form.EditorArea()->subWindowList().size(), 2);
}

TEST_F(VorzelFormTest, ConstantsAndIncludedFilesHaveOneWindowEach) {
  TMainForm& form = Shown();
  // DefineConstants1 comes twice, so the second trigger must reuse its window and bring it to the
  // front.
  for (const char* name : {"DefineConstants1", "IncludedFiles1", "DefineConstants1"}) {
    ASSERT_TRUE(Action(name)->isEnabled()) << name;
    Action(name)->trigger();
  }
  QStringList titles;
  for (const QMdiSubWindow* frame : form.EditorArea()->subWindowList()) {
    titles << frame->windowTitle();
  }
  // Only one constants window and one included-files window exist, in opening order.
  EXPECT_EQ(titles, (QStringList{"User-Defined Constants", "Included Files"}));
  EXPECT_EQ(form.EditorArea()->activeSubWindow()->windowTitle(),
            QStringLiteral("User-Defined Constants"));
  Action("CloseAll1")->trigger();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(form.EditorArea()->subWindowList().isEmpty());
  EXPECT_TRUE(m_ui.Questions().isEmpty());
}

TEST_F(VorzelFormTest, OneGameInformationWindowHiddenBetweenUses) {
  TMainForm& form = Shown();
  ASSERT_TRUE(Action("ChangeGameInformation1")->isEnabled());
  Action("ChangeGameInformation1")->trigger();
  ASSERT_EQ(form.EditorArea()->subWindowList().size(), 1);
  QMdiSubWindow* frame = form.EditorArea()->subWindowList().front();
  EXPECT_EQ(frame->windowTitle(), QStringLiteral("Game Information"));
  // Close All hides it keeping the page; showing it again reads the record anew.
  Action("CloseAll1")->trigger();
  EXPECT_TRUE(frame->isHidden());
  EXPECT_TRUE(m_ui.Questions().isEmpty());
  // The game information text is replaced in the project while the frame is hidden.
  m_project.gameInfo.rtf = "{\\rtf1\\ansi A new page\\par}";
  Select(Root(model::kKindGameInfo));
  // Properties on the game information root shows the same frame again, now holding the new text.
  Action("Properties1")->trigger();
  EXPECT_FALSE(frame->isHidden());
  EXPECT_EQ(form.EditorArea()->subWindowList().size(), 1);
  EXPECT_TRUE(frame->widget()->findChild<QTextEdit*>()->toPlainText().startsWith(
      QStringLiteral("A new page")));
}

}  // namespace
}  // namespace shell
