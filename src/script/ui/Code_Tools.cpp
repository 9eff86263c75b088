/*
 * Builds the tool bar for a code window and toggles its search panel. Every action runs its
 * command and then the editor's refresh step, so the status, scroll bars and error bar catch up
 * with changes that did not come through keys. Undo, Redo, Cut, Copy and Paste are enabled by a
 * timer that polls the editor's model, which also catches changes made by typing. The owner,
 * editor, model, search panel and preferences are captured by reference and must outlive the bar.
 */
#include "script/ui/Code_Tools.h"

#include "platform/Platform_Preferences.h"
#include "platform/ui/Platform_Widgets.h"
#include "script/ui/Code_Editor.h"
#include "script/ui/Search_Panel.h"

#include <QAction>
#include <QTimer>
#include <QToolBar>

namespace script {

namespace {

// How often the tool bar follows what the editor can do.
constexpr int kCommandsMs = 200;

}  // namespace

void ToggleSearch(QWidget& owner, TEditor& editor, TSearchPanel& search) {
  if (search.isVisible()) {
    search.hide();
    // Lays the owner out again now that the panel takes no room, then hands the focus back to the
    // editor's view.
    platform::FitToContents(&owner);
    editor.View()->setFocus();
  } else {
    search.Open();
  }
}

QToolBar* BuildCodeToolBar(QWidget& owner, TEditor& editor, TSearchPanel& search,
                           platform::Preferences& prefs, const RCodeToolBar& options) {
  auto* bar = new QToolBar(&owner);
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  // Wraps each command so that Refresh runs after it; the object name lets windows and tests find
  // the action.
  const auto command = [&editor, bar](const char* name, const QString& caption, const QString& hint,
                                      const std::function<void()>& run) {
    QAction* action = bar->addAction(caption, bar, [&editor, run] {
      run();
      editor.Refresh();
    });
    action->setObjectName(QLatin1String(name));
    action->setToolTip(hint);
    return action;
  };
  CEditorModel& model = editor.Model();
  command("OK", QStringLiteral("OK"), QStringLiteral("OK, Save changes"), options.ok);
  bar->addSeparator();
  command("Load", QStringLiteral("Load"), QStringLiteral("Load the code from a text file"),
          [&model] { model.Load(); });
  command("Save", QStringLiteral("Save"), QStringLiteral("Save the code to a text file"),
          [&model] { model.Save(); });
  command("Print", QStringLiteral("Print"), QStringLiteral("Print the code"),
          [&editor, name = options.printName] { editor.Print(name()); });
  bar->addSeparator();
  QAction* undo =
      command("Undo", QStringLiteral("Undo"), QStringLiteral("Undo"), [&model] { model.Undo(); });
  QAction* redo =
      command("Redo", QStringLiteral("Redo"), QStringLiteral("Redo"), [&model] { model.Redo(); });
  bar->addSeparator();
  QAction* cut = command("Cut", QStringLiteral("Cut"), QStringLiteral("Cut"),
                         [&model] { model.ClipboardCut(); });
  QAction* copy = command("Copy", QStringLiteral("Copy"), QStringLiteral("Copy"),
                          [&model] { model.ClipboardCopy(); });
  QAction* paste = command("Paste", QStringLiteral("Paste"), QStringLiteral("Paste"),
                           [&model] { model.ClipboardPaste(); });
  bar->addSeparator();
  command("Find", QStringLiteral("Find"), QStringLiteral("Find and replace"),
          [&owner, &editor, &search] { ToggleSearch(owner, editor, search); });
  bar->addSeparator();
  if (options.check) {
    QAction* check = command("Check", QStringLiteral("Check"),
                             QStringLiteral("Check the script for syntax errors"),
                             [&prefs] { prefs.CheckCode = !prefs.CheckCode; });
    check->setCheckable(true);
    check->setChecked(prefs.CheckCode);
  }
  QAction* complete = command("Completion", QStringLiteral("Completion"),
                              QStringLiteral("Enable code completion help."),
                              [&prefs] { prefs.AutoCompletion = !prefs.AutoCompletion; });
  complete->setCheckable(true);
  complete->setChecked(prefs.AutoCompletion);
  if (options.help) {
    bar->addSeparator();
    command("Help", QStringLiteral("Help"), QStringLiteral("Help"),
            [] { platform::OpenProgramHelp(); });
  }
  // Parented to the bar, so the polling stops when the bar is destroyed.
  auto* timer = new QTimer(bar);
  const auto follow = [&model, undo, redo, cut, copy, paste] {
    undo->setEnabled(model.CanUndo());
    redo->setEnabled(model.CanRedo());
    cut->setEnabled(model.ClipboardCanCut());
    copy->setEnabled(model.ClipboardCanCut());
    paste->setEnabled(model.ClipboardCanPaste());
  };
  QObject::connect(timer, &QTimer::timeout, bar, follow);
  timer->start(kCommandsMs);
  // Runs once now so the buttons are right before the first tick, 200 ms later.
  follow();
  return bar;
}

}  // namespace script
