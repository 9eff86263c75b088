#pragma once

#include <QString>

#include <functional>

class QToolBar;
class QWidget;

namespace platform {
struct Preferences;
}

namespace script {

class TEditor;
class TSearchPanel;

// The tool bar of the windows around a code editor (scripts, code actions, trigger
// conditions): OK, Load, Save, Print, Undo, Redo, Cut, Copy, Paste, Find, the check and
// completion toggles (shared preferences of every code window) and, where asked, Help. Undo,
// Redo, Cut, Copy and Paste follow what the editor can do. Each action is found by its object
// name ("OK", "Load"... "Check", "Completion", "Help").
struct RCodeToolBar {
  std::function<void()> ok;
  // The heading printed above the code.
  std::function<QString()> printName;
  // The check toggle is for code; text has none.
  bool check = true;
  bool help = false;
};
QToolBar* BuildCodeToolBar(QWidget& owner, TEditor& editor, TSearchPanel& search,
                           platform::Preferences& prefs, const RCodeToolBar& options);

// Shows the search panel with the focus in its find box, or hides it and gives the focus back
// to the editor.
void ToggleSearch(QWidget& owner, TEditor& editor, TSearchPanel& search);

}  // namespace script
