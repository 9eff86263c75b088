#pragma once

#include "behaviour/TimeLine_Editor.h"
#include "platform/ui/Platform_Widgets.h"

#include <QWidget>

#include <memory>

class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;

namespace model {
class CProject;
}

namespace platform {
struct Preferences;
}

namespace behaviour {

class TActionListView;
class TActionPalette;

// The "Time Line Properties" window: the name, the moments with their commands, the actions of
// the selected moment and the action palette. Thin over CTimeLineEditor; the action list over
// TActionListView, whose lines move only between time line windows.
class TTimeLineForm : public QWidget {
  Q_OBJECT

 public:
  // `index` names an existing time line of `project.timelines`.
  TTimeLineForm(model::CProject& project, int index, platform::Preferences& prefs,
                QWidget* parent = nullptr);
  ~TTimeLineForm() override;

  CTimeLineEditor& Editor() const { return *m_editor; }
  TActionListView& Actions() const { return *m_actions; }
  // The moment list anew from the time line, with the editor's selection.
  void FillMoments();
  // The items of the moment list's menu, enabled for the current selection.
  void FillMomentsMenu(QMenu& menu);
  // OK, and the main window closing every editor: no question, the changes stay.
  Q_INVOKABLE void CloseKeepingChanges();

 signals:
  // "Show Information": the main window shows the information window of this time line.
  void InformationRequested(int timeline);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QWidget* MakeMoments();
  QPushButton* AddButton(const QString& caption, const char* name,
                         void (CTimeLineEditor::*command)());
  void Run(void (CTimeLineEditor::*command)());
  void MomentsMenu(QPoint at);

  model::CProject& m_project;
  std::unique_ptr<CTimeLineEditor> m_editor;
  platform::CEditorClosing m_closing;
  bool m_filling = false;

  QLineEdit* m_name = nullptr;
  QListWidget* m_moments = nullptr;
  QPushButton* m_change = nullptr;
  QPushButton* m_clear = nullptr;
  TActionListView* m_actions = nullptr;
  TActionPalette* m_palette = nullptr;
};

}  // namespace behaviour
