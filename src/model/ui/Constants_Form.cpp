/*
 * The User-Defined Constants window's behaviour: a two-column table of name and value rows beside
 * buttons that insert, add, delete, clear, move, sort, load and save rows. Every button handler
 * first commits an open cell editor through FinishEditing; most then read the table with Rows,
 * change the list and rebuild it with ShowRows, and every table change ends in UpdateButtons,
 * which enables only the actions that fit the current cell. The table is a working copy: Store
 * replaces the constants with GridConstants and marks them changed, reached from OK, from
 * CloseKeepingChanges, or from closeEvent when the grid differs and closing is allowed.
 */
#include "model/ui/Constants_Form.h"

#include "platform/Platform_Ui.h"
#include "platform/Support_FileName.h"
#include "platform/Support_TextFile.h"

#include <QCloseEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace model {

namespace {

using Constant = CConstants::Constant;
using platform::Ui;

constexpr int kNameColumn = 0;
constexpr int kValueColumn = 1;
// Rows the grid asks room for, and characters for each column.
constexpr int kShownRows = 12;
// Sets the initial name column width; the value column stretches over the rest.
constexpr int kNameChars = 20;
constexpr int kValueChars = 30;

// Used by both Load and Save.
const QString kTextFilter = QStringLiteral("Text Files (*.txt)");

// Each non-blank line split at its first "=": values may hold "=" themselves, names cannot. A
// line without one is a name with an empty value.
std::vector<Constant> ParseConstants(const QString& text) {
  // Built once; "\r\n" is tried first so a Windows line ending counts as one break.
  static const QRegularExpression kLineBreak(QStringLiteral("\r\n|\n|\r"));
  std::vector<Constant> constants;
  for (const QString& line : text.split(kLineBreak)) {
    if (line.trimmed().isEmpty()) {
      continue;
    }
    // Only the name is trimmed: "speed = a=b" gives the name "speed" and the value " a=b".
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 0) {
      constants.push_back({line.trimmed(), QString()});
    } else {
      constants.push_back({line.left(equals).trimmed(), line.mid(equals + 1)});
    }
  }
  return constants;
}

// Compares "name=value" without case, so equal names fall back to their values, and "ab" sorts
// before "abc" because "=" comes before "c".
bool SortsBefore(const Constant& a, const Constant& b) {
  return QString::compare(a.name + QLatin1Char('=') + a.value, b.name + QLatin1Char('=') + b.value,
                          Qt::CaseInsensitive) < 0;
}

}  // namespace

// The grid, which alone knows whether a cell is being typed into.
class TConstantsForm::TGrid : public QTableWidget {
 public:
  // Starts with no rows and the two columns.
  TGrid() : QTableWidget(0, 2) {}

  // Hands the text of an open cell editor to its cell and closes the editor. Moving the current
  // cell away and back is the one public way to make a view commit its editor.
  void CommitEditor() {
    // Without an open editor there is nothing to commit, and the current cell is left untouched.
    if (state() != EditingState) {
      return;
    }
    const QModelIndex current = currentIndex();
    setCurrentIndex(QModelIndex());
    setCurrentIndex(current);
  }

  // Asks room for 50 average characters plus a vertical scroll bar and frames, and for the header
  // plus 12 rows; with 7-pixel characters the text part is 350 pixels wide.
  QSize sizeHint() const override {
    const int chars = fontMetrics().averageCharWidth();
    const int width = (kNameChars + kValueChars) * chars + verticalScrollBar()->sizeHint().width() +
                      2 * frameWidth();
    const int height = horizontalHeader()->sizeHint().height() +
                       kShownRows * verticalHeader()->defaultSectionSize() + 2 * frameWidth();
    return {width, height};
  }
};

TConstantsForm::TConstantsForm(CConstants& constants, QWidget* parent)
    : QWidget(parent), m_constants(constants) {
  setWindowTitle(QStringLiteral("User-Defined Constants"));

  m_grid = new TGrid;
  m_grid->setObjectName(QStringLiteral("Grid"));
  m_grid->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value")});
  m_grid->verticalHeader()->hide();
  m_grid->horizontalHeader()->setStretchLastSection(true);
  m_grid->setColumnWidth(kNameColumn, kNameChars * m_grid->fontMetrics().averageCharWidth());
  m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
  m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
  // Tab leaves the grid for the buttons instead of walking every cell.
  m_grid->setTabKeyNavigation(false);
  // The signal's arguments are dropped; UpdateButtons reads the current cell itself.
  connect(m_grid, &QTableWidget::currentCellChanged, this, &TConstantsForm::UpdateButtons);

  auto* buttons = new QVBoxLayout;
  // Returns the button so that the ones UpdateButtons enables and disables can be kept.
  const auto addButton = [this, buttons](const QString& caption, void (TConstantsForm::*run)()) {
    auto* button = new QPushButton(caption);
    connect(button, &QPushButton::clicked, this, run);
    buttons->addWidget(button);
    return button;
  };
  addButton(QStringLiteral("&Insert"), &TConstantsForm::Insert);
  addButton(QStringLiteral("&Add"), &TConstantsForm::Add);
  m_delete = addButton(QStringLiteral("&Delete"), &TConstantsForm::Delete);
  m_clear = addButton(QStringLiteral("&Clear"), &TConstantsForm::Clear);
  buttons->addSpacing(8);
  m_up = addButton(QStringLiteral("&Up"), &TConstantsForm::MoveUp);
  m_down = addButton(QStringLiteral("Do&wn"), &TConstantsForm::MoveDown);
  m_sort = addButton(QStringLiteral("&Sort"), &TConstantsForm::Sort);
  buttons->addSpacing(8);
  addButton(QStringLiteral("&Load"), &TConstantsForm::Load);
  addButton(QStringLiteral("Sa&ve"), &TConstantsForm::Save);
  buttons->addStretch(1);
  addButton(QStringLiteral("&OK"), &TConstantsForm::Confirm);

  auto* layout = new QHBoxLayout(this);
  layout->addWidget(m_grid, 1);
  layout->addLayout(buttons);

  // The first row is current, or none when there are no constants.
  ShowRows(m_constants.All(), 0);
  // Focusing the window focuses the grid.
  setFocusProxy(m_grid);
}

std::vector<Constant> TConstantsForm::Rows() const {
  const auto cell = [this](int row, int column) {
    // A cell without an item reads as an empty string.
    const QTableWidgetItem* item = m_grid->item(row, column);
    return item != nullptr ? item->text() : QString();
  };
  std::vector<Constant> rows;
  for (int row = 0; row < m_grid->rowCount(); ++row) {
    rows.push_back({cell(row, kNameColumn), cell(row, kValueColumn)});
  }
  return rows;
}

std::vector<Constant> TConstantsForm::GridConstants() const {
  std::vector<Constant> constants;
  // Values are kept as typed, blanks included.
  for (Constant& row : Rows()) {
    // A name with blanks around it could never be written in code; blanks alone are no name.
    row.name = row.name.trimmed();
    if (!row.name.isEmpty()) {
      constants.push_back(std::move(row));
    }
  }
  return constants;
}

void TConstantsForm::ShowRows(const std::vector<Constant>& rows, int row, int column) {
  // Clearing first drops every old item, so each row shown gets fresh items from SetRow.
  m_grid->setRowCount(0);
  m_grid->setRowCount(static_cast<int>(rows.size()));
  for (int i = 0; i < m_grid->rowCount(); ++i) {
    SetRow(i, rows[static_cast<std::size_t>(i)]);
  }
  // An out-of-range row, such as -1 or any row of an empty list, leaves no current cell.
  if (row >= 0 && row < m_grid->rowCount()) {
    m_grid->setCurrentCell(row, column);
  }
  UpdateButtons();
}

void TConstantsForm::SetRow(int row, const Constant& constant) {
  m_grid->setItem(row, kNameColumn, new QTableWidgetItem(constant.name));
  m_grid->setItem(row, kValueColumn, new QTableWidgetItem(constant.value));
}

void TConstantsForm::InsertRow(int row) {
  m_grid->insertRow(row);
  // Empty items rather than none, so the new row reads as an empty constant and can be typed into
  // at once.
  SetRow(row, {});
  m_grid->setCurrentCell(row, kNameColumn);
  m_grid->setFocus();
  UpdateButtons();
}

void TConstantsForm::FinishEditing() {
  m_grid->CommitEditor();
}

void TConstantsForm::Store() {
  // ReplaceAll runs before MarkChanged, and the pair runs whatever the grid holds; callers decide
  // whether it is needed.
  m_constants.ReplaceAll(GridConstants());
  m_constants.MarkChanged();
}

void TConstantsForm::Confirm() {
  // Commits first, so the text still in an open editor is stored too.
  FinishEditing();
  Store();
  CloseKeepingChanges();
}

void TConstantsForm::CloseKeepingChanges() {
  m_closing.CloseKeepingChanges(this);
}

void TConstantsForm::closeEvent(QCloseEvent* event) {
  // Commits before comparing, so typed text counts: a grid that only gained an empty row compares
  // equal, because GridConstants drops it, and no question is asked.
  FinishEditing();
  const bool changed = GridConstants() != m_constants.All();
  bool discard = false;
  // The callback only sets the flag; the rows are reset below, once closing is known to go ahead.
  if (!m_closing.MayClose(changed, QStringLiteral("Save the changes to the constants?"),
                          [&discard] { discard = true; })) {
    event->ignore();
    return;
  }
  if (discard) {
    // Shown again, the window starts from the constants as they are.
    ShowRows(m_constants.All(), 0);
  } else if (changed) {
    Store();
  }
  event->accept();
}

void TConstantsForm::Insert() {
  FinishEditing();
  // With no current row (-1) the new row goes to the top.
  InsertRow(std::max(m_grid->currentRow(), 0));
}

void TConstantsForm::Add() {
  FinishEditing();
  InsertRow(m_grid->rowCount());
}

void TConstantsForm::Delete() {
  FinishEditing();
  const int row = m_grid->currentRow();
  if (row < 0) {
    return;
  }
  // The current column is kept for the row that takes the deleted one's place.
  const int column = std::max(m_grid->currentColumn(), 0);
  m_grid->removeRow(row);
  if (m_grid->rowCount() > 0) {
    // Deleting row 2 of 3 leaves 2 rows, and row min(2, 1) = 1 becomes current.
    m_grid->setCurrentCell(std::min(row, m_grid->rowCount() - 1), column);
  }
  UpdateButtons();
}

void TConstantsForm::Clear() {
  FinishEditing();
  // An empty grid needs no question; only the grid is emptied, the constants wait for Store.
  if (m_grid->rowCount() == 0 ||
      !Ui::Current().AskYesNo(QStringLiteral("Are you sure you want to delete all constants?"))) {
    return;
  }
  ShowRows({}, -1);
}

void TConstantsForm::MoveUp() {
  FinishEditing();
  const int row = m_grid->currentRow();
  // Row 0, and no current row, cannot move up.
  if (row <= 0) {
    return;
  }
  std::vector<Constant> rows = Rows();
  std::swap(rows[static_cast<std::size_t>(row)], rows[static_cast<std::size_t>(row - 1)]);
  // The rebuilt grid keeps the moved row and its column current.
  ShowRows(rows, row - 1, m_grid->currentColumn());
}

void TConstantsForm::MoveDown() {
  FinishEditing();
  const int row = m_grid->currentRow();
  // The last row, and no current row, cannot move down.
  if (row < 0 || row + 1 >= m_grid->rowCount()) {
    return;
  }
  std::vector<Constant> rows = Rows();
  std::swap(rows[static_cast<std::size_t>(row)], rows[static_cast<std::size_t>(row + 1)]);
  ShowRows(rows, row + 1, m_grid->currentColumn());
}

void TConstantsForm::Sort() {
  FinishEditing();
  std::vector<Constant> rows = Rows();
  // Stable, so rows that compare equal ignoring case keep their order.
  std::stable_sort(rows.begin(), rows.end(), SortsBefore);
  ShowRows(rows, 0);
}

void TConstantsForm::Load() {
  FinishEditing();
  Ui& ui = Ui::Current();
  const std::optional<QString> chosen =
      ui.OpenFileName(QStringLiteral("Load Constants from a Text File"), kTextFilter, QString());
  if (!chosen || chosen->isEmpty()) {
    return;
  }
  // An unreadable file returns nothing here and no message is shown.
  const std::optional<QString> text = platform::ReadUserTextFile(*chosen);
  if (!text) {
    return;
  }
  const std::vector<Constant> loaded = ParseConstants(*text);
  // A file of blank lines only gives no constants.
  if (loaded.empty()) {
    ui.Message(QStringLiteral("The file ") + *chosen + QStringLiteral(" holds no constants."),
               Ui::MessageKind::Warning);
    return;
  }
  std::vector<Constant> rows = Rows();
  // Loaded rows follow the existing ones and the first of them becomes current: 3 rows plus 2
  // loaded leaves row 3 current.
  const int first = static_cast<int>(rows.size());
  rows.insert(rows.end(), loaded.begin(), loaded.end());
  ShowRows(rows, first);
}

void TConstantsForm::Save() {
  FinishEditing();
  Ui& ui = Ui::Current();
  const std::optional<QString> chosen =
      ui.SaveFileName(QStringLiteral("Save Constants to a Text File"), kTextFilter,
                      QStringLiteral("constants.txt"));
  if (!chosen || chosen->isEmpty()) {
    return;
  }
  QString name = *chosen;
  // As in loading, only the file name part is checked for an extension.
  if (platform::ExtractFileExt(platform::ExtractFileName(name)).isEmpty()) {
    name += QStringLiteral(".txt");
  }
  QString text;
  // Rows, not GridConstants: names are written untrimmed and a row with only a value gives
  // "=value"; a row empty in both cells is skipped. Lines end in "\r\n" and the text is written as
  // UTF-8.
  for (const Constant& row : Rows()) {
    if (!row.name.isEmpty() || !row.value.isEmpty()) {
      text += row.name + QLatin1Char('=') + row.value + QStringLiteral("\r\n");
    }
  }
  const QByteArray bytes = text.toUtf8();
  if (!platform::WriteWholeFile(name, bytes)) {
    ui.Message(QStringLiteral("Cannot write the file ") + name + QLatin1Char('.'),
               Ui::MessageKind::Error);
  }
}

// With one row current at 0: Delete and Clear are on, Up, Down and Sort off.
void TConstantsForm::UpdateButtons() {
  const int rows = m_grid->rowCount();
  const int row = m_grid->currentRow();
  m_delete->setEnabled(row >= 0);
  m_clear->setEnabled(rows > 0);
  m_up->setEnabled(row > 0);
  m_down->setEnabled(row >= 0 && row + 1 < rows);
  m_sort->setEnabled(rows > 1);
}

}  // namespace model
