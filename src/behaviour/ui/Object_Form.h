#pragma once

#include "behaviour/Object_Editor.h"
#include "platform/ui/Platform_Widgets.h"

#include <QWidget>

#include <memory>

class QCheckBox;
class QLineEdit;
class QListWidget;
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

// The "Object Properties" window: the object's properties on the left, its events in the
// middle, the actions of the selected event and the action palette on the right. Thin over
// CObjectEditor; the action list over TActionListView.
class TObjectForm : public QWidget {
  Q_OBJECT

 public:
  TObjectForm(model::CProject& project, int index, platform::Preferences& prefs,
              QWidget* parent = nullptr);
  ~TObjectForm() override;

  CObjectEditor& Editor() const { return *m_editor; }
  TActionListView& Actions() const { return *m_actions; }
  // The controls anew from the object (after a change made elsewhere).
  void Refresh();
  // Add Event, Change Event and Duplicate Event with the event chooser.
  void AddEvent();
  void ChangeEvent(bool duplicate);
  void DeleteEvent();
  Q_INVOKABLE void CloseKeepingChanges();

 signals:
  // "Edit" and "New": the main window opens the sprite's window.
  void SpriteRequested(int sprite);
  // "Show Information": the object information window of this object.
  void InformationRequested(int object);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QWidget* MakeProperties();
  QWidget* MakeEvents();
  void FillEvents();
  void FillSprite();
  void EventsMenu(QPoint at);
  void EventChosen();
  int Choose(int kind, const QString& top);

  model::CProject& m_project;
  platform::Preferences& m_prefs;
  std::unique_ptr<CObjectEditor> m_editor;
  platform::CEditorClosing m_closing;
  bool m_chooserOpen = false;
  bool m_filling = false;

  QLineEdit* m_name = nullptr;
  QPushButton* m_sprite = nullptr;
  QPushButton* m_editSprite = nullptr;
  QCheckBox* m_solid = nullptr;
  QCheckBox* m_visible = nullptr;
  QWidget* m_advanced = nullptr;
  platform::TNumberField* m_depth = nullptr;
  QCheckBox* m_persistent = nullptr;
  QPushButton* m_parent = nullptr;
  QPushButton* m_mask = nullptr;
  QListWidget* m_events = nullptr;
  TActionListView* m_actions = nullptr;
  TActionPalette* m_palette = nullptr;
};

}  // namespace behaviour
