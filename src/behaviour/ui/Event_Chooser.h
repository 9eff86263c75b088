#pragma once

#include "behaviour/Event_Names.h"

#include <QDialog>
#include <QIcon>

#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class QMenu;
class QPushButton;

namespace model {
class CProject;
}

namespace behaviour {

// The picture of an event type (0..11), in the application palette's ink; none for other types.
QIcon EventTypeIcon(std::int32_t type);

// "Choose the Event to Add": one button per event type. Create, destroy and draw are chosen at
// once with number 0; the other buttons open the menu of their event numbers, and choosing an
// item closes the window with that event. The trigger button is there in advanced mode only.
class TEventChooserForm : public QDialog {
  Q_OBJECT

 public:
  TEventChooserForm(const model::CProject& project, bool advancedMode, QWidget* parent = nullptr);

  // The event chosen: (type, number), or type -1 (and number 0) when the window was cancelled.
  static std::pair<std::int32_t, std::int32_t> Choose(const model::CProject& project,
                                                      bool advancedMode, QWidget* parent = nullptr);

  // What "Add/Modify Triggers..." runs: the program's trigger editor, which returns once the
  // triggers have been edited; the menu then shows the triggers as they are. Until it is set
  // the item does nothing but rebuild the menu.
  static void SetTriggerEditor(std::function<void()> edit);

  // The menu a type's button opens; null for the types chosen at once and for the trigger in
  // simple mode.
  QMenu* Menu(std::int32_t type) const;
  QPushButton* TypeButton(std::int32_t type) const;
  std::pair<std::int32_t, std::int32_t> Chosen() const { return {m_type, m_number}; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void Pick(std::int32_t type, std::int32_t number);
  // Empties `menu` and fills it with the items of `type` as the project is now.
  void FillMenu(QMenu* menu, std::int32_t type);
  void AddItems(QMenu* menu, std::int32_t type, const std::vector<TEventMenuItem>& items);
  void EditTriggers();
  void UpdateIcons();

  const model::CProject& m_project;
  bool m_advanced;
  std::array<QPushButton*, kEventTypes> m_buttons{};
  std::array<QMenu*, kEventTypes> m_menus{};
  std::int32_t m_type = -1;
  std::int32_t m_number = 0;
};

}  // namespace behaviour
