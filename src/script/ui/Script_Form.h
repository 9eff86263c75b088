#pragma once

#include "platform/ui/Platform_Widgets.h"

#include <QString>
#include <QWidget>

class QAction;
class QLineEdit;

namespace model {
class CProject;
class CResourceList;
class CScript;
}  // namespace model

namespace platform {
struct Preferences;
}

namespace script {

class TEditor;
class TSearchPanel;

// The "Script Properties" window: the name, a tool bar and the code editor over one script.
// Every change of the text goes into the script at once and touches it; opening writes nothing.
// Closing other than with OK asks "Save the changes to <name>?" when the text or the name
// changed; No gives back the text and the name of when the window opened.
class TScriptForm : public QWidget {
  Q_OBJECT

 public:
  // `index` names an existing script of `project.scripts`.
  TScriptForm(model::CProject& project, int index, platform::Preferences& prefs,
              QWidget* parent = nullptr);

  TEditor& Editor() const { return *m_editor; }
  // OK, and the main window closing every editor: no question, the changes stay.
  Q_INVOKABLE void CloseKeepingChanges();
  // The size the preferences keep for code windows.
  QSize sizeHint() const override;

 signals:
  // F12 on a name in the code: the main window opens that resource.
  void ResourceRequested(const QString& name);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  model::CScript& Script() const;
  void TextEdited();
  void Rename(const QString& name);
  void ShowTitle();

  model::CResourceList& m_scripts;
  int m_index;
  platform::Preferences& m_prefs;
  QString m_keptText;
  QString m_keptName;
  bool m_changed = false;
  platform::CEditorClosing m_closing;

  QLineEdit* m_name = nullptr;
  TEditor* m_editor = nullptr;
  TSearchPanel* m_search = nullptr;
};

}  // namespace script
