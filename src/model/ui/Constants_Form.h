#pragma once

#include "model/Constant_Class.h"
#include "platform/ui/Platform_Widgets.h"

#include <QWidget>

#include <vector>

class QPushButton;

namespace model {

// The "User-Defined Constants" window: a name/value grid over a copy of the constants. Nothing
// reaches the project until OK (or Yes to the closing question, or the main window closing every
// editor at once), which replaces every constant by the rows with a name and marks the section
// changed. Closing otherwise asks "Save the changes to the constants?" only when the grid would
// store something other than the constants hold; No leaves them as they are.
class TConstantsForm : public QWidget {
  Q_OBJECT

 public:
  explicit TConstantsForm(CConstants& constants, QWidget* parent = nullptr);

  // OK, and the main window closing every editor at once: no question, the grid is stored.
  Q_INVOKABLE void CloseKeepingChanges();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  class TGrid;

  // The rows as OK would store them: names trimmed, rows without a name left out.
  std::vector<CConstants::Constant> GridConstants() const;
  // Every row as shown, the nameless ones too.
  std::vector<CConstants::Constant> Rows() const;
  // Shows `rows` with the cell at `row`, `column` current (none when `row` is out of range).
  void ShowRows(const std::vector<CConstants::Constant>& rows, int row, int column = 0);
  void SetRow(int row, const CConstants::Constant& constant);
  void InsertRow(int row);
  // A cell being typed into holds its text in the editor until the editor closes; buttons that
  // do not take the focus (mnemonics) would otherwise act on the text from before.
  void FinishEditing();
  void Store();
  // OK: stores the grid even when it holds what the constants hold, and closes.
  void Confirm();

  void Insert();
  void Add();
  void Delete();
  void Clear();
  void MoveUp();
  void MoveDown();
  void Sort();
  void Load();
  void Save();
  void UpdateButtons();

  CConstants& m_constants;
  platform::CEditorClosing m_closing;

  TGrid* m_grid = nullptr;
  QPushButton* m_delete = nullptr;
  QPushButton* m_clear = nullptr;
  QPushButton* m_up = nullptr;
  QPushButton* m_down = nullptr;
  QPushButton* m_sort = nullptr;
};

}  // namespace model
