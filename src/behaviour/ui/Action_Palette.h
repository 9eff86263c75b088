#pragma once

#include <QObject>
#include <QWidget>

#include <optional>
#include <utility>

class QMimeData;
class QTabWidget;

namespace behaviour {

class CLibraryTable;

// ---- Dragging an action from the palette ----

// The drag of a palette button: action lists accept this type only.
inline constexpr char kActionMimeType[] = "application/x-vorzel-action";

// The drag data naming one action; the caller (or the drag) owns it.
QMimeData* ActionMimeData(int libid, int actid);
// The (library id, action id) a palette drag carries; none for other data, and for action data
// that another process put there: its ids would name that process's libraries, which may differ.
std::optional<std::pair<int, int>> ActionFromMimeData(const QMimeData* data);

// ---- The palette ----

// The tabbed palette of action buttons of the object and time line editors, one tab per library
// of `table`, laid out by ActionPaletteLayout. The table must outlive the palette; the palette
// builds itself anew whenever LibrariesReloaded() is called. It opens on the tab the preference
// DefaultObjectTab names (counted from 1) and keeps that preference on the tab the user picks.
class TActionPalette : public QWidget {
  Q_OBJECT

 public:
  TActionPalette(const CLibraryTable& table, bool advancedMode, QWidget* parent = nullptr);

  // Empties the palette and lays it out again from the table.
  void Rebuild();
  QTabWidget* Tabs() const { return m_tabs; }

 signals:
  // A click on a button; a drag carries the same pair as ActionMimeData.
  void ActionClicked(int libid, int actid);

 private:
  void SelectStoredTab();
  void TabChanged(int index);

  const CLibraryTable& m_table;
  bool m_advanced;
  QTabWidget* m_tabs = nullptr;
  // While tabs are added and removed the current tab changes without the user.
  bool m_building = false;
};

}  // namespace behaviour
