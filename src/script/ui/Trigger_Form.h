#pragma once

#include "model/Trigger_Class.h"
#include "platform/ui/Platform_Widgets.h"

#include <QWidget>

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;

namespace model {
class CProject;
}

namespace platform {
struct Preferences;
}

namespace script {

// The "Triggers" window: the existing triggers by name and the selected one's name, condition,
// moment of checking and constant name, each change written into the trigger at once. It keeps
// a copy of every trigger from when it opened: closing other than with OK asks "Save the changes
// to the triggers?", and No puts the copy back. Deleting never frees a slot, so no trigger
// later takes a number that an object's trigger event still uses.
class TTriggerForm : public QWidget {
  Q_OBJECT

 public:
  TTriggerForm(model::CProject& project, platform::Preferences& prefs, QWidget* parent = nullptr);

  // Selects the entry of trigger `index` when it exists.
  void ShowTrigger(int index);
  // OK, and the main window closing every editor: no question, the changes stay.
  Q_INVOKABLE void CloseKeepingChanges();

 signals:
  // F12 on a name in the condition's code window.
  void ResourceRequested(const QString& name);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  model::CTriggerList& Triggers() const;
  model::CTrigger* Selected() const;
  void FillList(int select);
  void ShowSelected();
  void Edited();
  void Add();
  void Delete();
  void Load();
  void Save();
  void Clear();
  void UseCodeEditor();

  model::CProject& m_project;
  platform::Preferences& m_prefs;
  model::CTriggerList m_snapshot;
  bool m_changed = false;
  bool m_showing = false;
  platform::CEditorClosing m_closing;

  QListWidget* m_list = nullptr;
  QGroupBox* m_group = nullptr;
  QLineEdit* m_name = nullptr;
  QPlainTextEdit* m_condition = nullptr;
  QButtonGroup* m_moment = nullptr;
  QLineEdit* m_constant = nullptr;
};

}  // namespace script
