/*
 * Edits the list of files included in the stand-alone executable. TIncludeForm shows the names
 * from CIncludedFiles and opens a TIncludedFileDialog on one CDataFile for Add and Change. The
 * dialog changes the record at once when a file is loaded or the store setting is switched, writes
 * the export options only on OK, and on Cancel copies back the snapshot taken when it opened. Each
 * dialog is opened without blocking, deletes itself on close and reports through a callback that
 * touches, names or removes the entry and refreshes the list. m_dialog holds the last dialog
 * opened, so the destructor can cancel one still showing.
 */
#include "model/ui/Include_Form.h"

#include "platform/Platform_Ui.h"
#include "platform/Support_FileName.h"
#include "platform/ui/Platform_Widgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>
#include <limits>
#include <utility>

namespace model {

namespace {

using platform::Ui;

// The id of the fourth radio button, the only choice that enables the folder field; ids are the
// indexes 0 to 3 of the captions.
constexpr int kExportToFolder = 3;
// Characters the two name fields show before they scroll.
constexpr int kNameFieldChars = 40;

// Given to an entry that is kept without a file name.
const QString kNoName = QStringLiteral("no_name");

QLineEdit* ReadOnlyField(const char* name) {
  auto* field = new QLineEdit;
  field->setObjectName(QLatin1String(name));
  field->setReadOnly(true);
  // With an average character width of 7, a field is at least 280 pixels wide.
  field->setMinimumWidth(kNameFieldChars * field->fontMetrics().averageCharWidth());
  return field;
}

}  // namespace

TIncludedFileDialog::TIncludedFileDialog(CDataFile& file, QWidget* parent)
    : QDialog(parent), m_file(file) {
  // The snapshot comes first because Load and the store box change the record before OK or Cancel.
  m_kept.Assign(file);
  setWindowTitle(QStringLiteral("Included File Properties"));

  auto* load = new QPushButton(QStringLiteral("&Load"));
  connect(load, &QPushButton::clicked, this, &TIncludedFileDialog::LoadFile);
  // Enter confirms the dialog instead of picking another file.
  load->setAutoDefault(false);
  m_fileName = ReadOnlyField("FileName");
  m_origName = ReadOnlyField("OrigName");
  m_size = platform::PlainLabel(QString());
  m_size->setObjectName(QStringLiteral("Size"));
  auto* fileRows = new QFormLayout;
  fileRows->addRow(platform::PlainLabel(QStringLiteral("File &name:"), m_fileName), m_fileName);
  fileRows->addRow(platform::PlainLabel(QStringLiteral("Original na&me:"), m_origName), m_origName);
  fileRows->addRow(platform::PlainLabel(QStringLiteral("Size:")), m_size);
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(load, 0, Qt::AlignTop);
  fileRow->addLayout(fileRows, 1);

  m_store = new QCheckBox(QStringLiteral("&Store in the editable vzk file"));
  connect(m_store, &QCheckBox::clicked, this, &TIncludedFileDialog::SetStore);

  auto* exportGroup = new QGroupBox(QStringLiteral("Export"));
  auto* exportLayout = platform::ColumnLayout(exportGroup);
  m_exportAction = new QButtonGroup(this);
  const QString actions[] = {QStringLiteral("&Don't export automatically"),
                             QStringLiteral("Export to the &temporary folder"),
                             QStringLiteral("Export to the folder containing the &game"),
                             QStringLiteral("Export to the following &folder:")};
  // Each button's id equals its caption's index, which is the stored export action.
  for (int id = 0; id < static_cast<int>(std::size(actions)); ++id) {
    auto* radio = new QRadioButton(actions[id]);
    m_exportAction->addButton(radio, id);
    exportLayout->addWidget(radio);
  }
  m_exportDir = new QLineEdit;
  m_exportDir->setObjectName(QStringLiteral("ExportDir"));
  auto* dirRow = new QHBoxLayout;
  dirRow->addSpacing(24);
  dirRow->addWidget(m_exportDir);
  exportLayout->addLayout(dirRow);
  // idToggled fires for the button being unchecked as well, and UpdateEnabled reads checkedId, so
  // either signal leaves the right state.
  connect(m_exportAction, &QButtonGroup::idToggled, this, &TIncludedFileDialog::UpdateEnabled);
  m_overwrite = new QCheckBox(QStringLiteral("O&verwrite the file if it exists"));
  m_freeData = new QCheckBox(QStringLiteral("Fr&ee memory after export"));
  m_removeEnd = new QCheckBox(QStringLiteral("&Remove at game end"));
  exportLayout->addWidget(m_overwrite);
  exportLayout->addWidget(m_freeData);
  exportLayout->addWidget(m_removeEnd);

  auto* buttons = new QDialogButtonBox;
  auto* ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
  ok->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &TIncludedFileDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TIncludedFileDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fileRow);
  layout->addWidget(m_store);
  layout->addWidget(exportGroup);
  layout->addStretch(1);
  layout->addWidget(buttons);

  // An action outside the four stored by some other program shows no choice and stays as it is.
  if (QAbstractButton* action = m_exportAction->button(file.s_exportaction)) {
    action->setChecked(true);
  }
  m_exportDir->setText(file.s_exportdir);
  m_overwrite->setChecked(file.s_overwrite);
  m_freeData->setChecked(file.s_freedata);
  m_removeEnd->setChecked(file.s_removeend);
  ShowFile();
  // Also covers a stored action with no button, where no toggle fired.
  UpdateEnabled();
}

void TIncludedFileDialog::accept() {
  // checkedId is -1 when no button is checked, and the stored action is then kept.
  if (m_exportAction->checkedId() >= 0) {
    m_file.s_exportaction = m_exportAction->checkedId();
  }
  m_file.s_exportdir = m_exportDir->text();
  m_file.s_overwrite = m_overwrite->isChecked();
  m_file.s_freedata = m_freeData->isChecked();
  m_file.s_removeend = m_removeEnd->isChecked();
  QDialog::accept();
}

// Restores the whole snapshot, so data loaded in this dialog is dropped as well.
void TIncludedFileDialog::reject() {
  m_file.Assign(m_kept);
  QDialog::reject();
}

bool TIncludedFileDialog::RefusedAsTooLarge(const QString& fileName) {
  // Anything above the largest 32-bit value, such as 2147483648 bytes, is refused; 2147483647
  // bytes passes.
  if (QFileInfo(fileName).size() <= std::numeric_limits<std::int32_t>::max()) {
    return false;
  }
  Ui::Current().Message(QStringLiteral("The file ") + fileName +
                            QStringLiteral(" cannot be included: an included file must be "
                                           "smaller than 2 GB."),
                        Ui::MessageKind::Error);
  return true;
}

void TIncludedFileDialog::LoadFile() {
  Ui& ui = Ui::Current();
  const std::optional<QString> chosen =
      ui.OpenFileName(QStringLiteral("Select the File to Include"), QStringLiteral("All Files (*)"),
                      m_file.s_origname);
  if (!chosen || chosen->isEmpty()) {
    return;
  }
  if (!QFileInfo(*chosen).isFile()) {
    ui.Message(QStringLiteral("File does not exist."), Ui::MessageKind::Error);
    return;
  }
  if (RefusedAsTooLarge(*chosen)) {
    return;
  }
  // Reads the file with the entry's current store setting; the shown file name changes only when
  // the read succeeds.
  if (!m_file.ChangeFile(*chosen, m_file.s_store)) {
    ui.Message(QStringLiteral("Cannot read the file ") + *chosen + QLatin1Char('.'),
               Ui::MessageKind::Error);
    return;
  }
  m_file.s_filename = platform::ExtractFileName(*chosen);
  ShowFile();
}

// Connected to clicked, so only the user's clicks reach here, not setChecked in ShowFile.
void TIncludedFileDialog::SetStore(bool store) {
  // Without a source yet, the setting only says how the file chosen next is kept.
  if (!m_file.s_exists) {
    m_file.s_store = store;
    return;
  }
  Ui& ui = Ui::Current();
  const QString& source = m_file.s_origname;
  // Each refusal keeps the old setting: stored data whose source is gone cannot be read again.
  if (!QFileInfo(source).isFile()) {
    ui.Message(QStringLiteral("Cannot change setting because original file could not be found."),
               Ui::MessageKind::Error);
  } else if (!RefusedAsTooLarge(source) && !m_file.ChangeFile(source, store)) {
    ui.Message(QStringLiteral("Cannot read the file ") + source + QLatin1Char('.'),
               Ui::MessageKind::Error);
  }
  // Resets the box from the record, which undoes the click after any refusal.
  ShowFile();
}

void TIncludedFileDialog::ShowFile() {
  m_fileName->setText(m_file.s_filename);
  m_origName->setText(m_file.s_origname);
  m_origName->setToolTip(m_file.s_origname);
  // Scrolls the field to its start so a long path shows its beginning; the tooltip holds the whole
  // path.
  m_origName->setCursorPosition(0);
  m_size->setText(QString::number(m_file.s_size) + QStringLiteral(" bytes"));
  m_store->setChecked(m_file.s_store);
}

void TIncludedFileDialog::UpdateEnabled() {
  m_exportDir->setEnabled(m_exportAction->checkedId() == kExportToFolder);
}

TIncludeForm::TIncludeForm(CIncludedFiles& files, QWidget* parent)
    : QWidget(parent), m_files(files) {
  setWindowTitle(QStringLiteral("Included Files"));

  m_list = new QListWidget;
  m_list->setObjectName(QStringLiteral("Files"));
  // The filter turns Enter in the list into Change.
  m_list->installEventFilter(this);
  connect(m_list, &QListWidget::currentRowChanged, this, &TIncludeForm::UpdateButtons);
  connect(m_list, &QListWidget::itemDoubleClicked, this, &TIncludeForm::Change);
  auto* column = new QVBoxLayout;
  column->addWidget(platform::PlainLabel(
      QStringLiteral("&Files to include in the stand-alone executable:"), m_list));
  column->addWidget(m_list, 1);

  auto* buttons = new QVBoxLayout;
  const auto addButton = [this, buttons](const QString& caption, void (TIncludeForm::*run)()) {
    auto* button = new QPushButton(caption);
    connect(button, &QPushButton::clicked, this, run);
    buttons->addWidget(button);
    return button;
  };
  addButton(QStringLiteral("&Add"), &TIncludeForm::Add);
  m_change = addButton(QStringLiteral("&Change"), &TIncludeForm::Change);
  m_delete = addButton(QStringLiteral("&Delete"), &TIncludeForm::Delete);
  m_clear = addButton(QStringLiteral("C&lear"), &TIncludeForm::Clear);
  buttons->addStretch(1);
  auto* ok = new QPushButton(QStringLiteral("&OK"));
  // Closing goes through the platform helper rather than close() directly.
  connect(ok, &QPushButton::clicked, this, [this] { platform::CloseEditorWindow(this); });
  buttons->addWidget(ok);

  auto* layout = new QHBoxLayout(this);
  layout->addLayout(column, 1);
  layout->addLayout(buttons);

  ShowList(0);
  setFocusProxy(m_list);
}

TIncludeForm::~TIncludeForm() {
  // The window going first counts as Cancel, reported while the list is still whole; the dialog
  // goes with the window's children, when nothing of the window is left to report to.
  if (m_dialog != nullptr) {
    if (m_dialog->isVisible()) {
      m_dialog->reject();
    }
    m_dialog->disconnect(this);
  }
}

bool TIncludeForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_list && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Both the main Return key and the keypad Enter open the selected entry and are consumed.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      Change();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TIncludeForm::ShowList(int current) {
  m_list->clear();
  for (int i = 0; i < m_files.Count(); ++i) {
    m_list->addItem(m_files.NameOf(i));
  }
  // An index out of range, such as -1 or one past the end, leaves no row selected.
  if (current >= 0 && current < m_list->count()) {
    m_list->setCurrentRow(current);
  }
  UpdateButtons();
}

// open() returns at once; the result only arrives through finished, which calls done with true for
// OK.
void TIncludeForm::OpenProperties(int index, std::function<void(bool)> done) {
  auto* dialog = new TIncludedFileDialog(*m_files.Get(index), this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QDialog::finished, this,
          [done = std::move(done)](int result) { done(result == QDialog::Accepted); });
  m_dialog = dialog;
  dialog->open();
}

void TIncludeForm::Add() {
  // Read before Add, which marks the list changed, so a dropped new entry can give back the old
  // flag.
  const bool wasChanged = m_files.Changed();
  const int index = m_files.Add();
  // On Cancel the dialog has already restored the blank record, so only OK touches it.
  OpenProperties(index, [this, index, wasChanged](bool confirmed) {
    if (confirmed) {
      m_files.Touch(index);
    }
    CDataFile& file = *m_files.Get(index);
    // An entry with no name and no data, from Cancel or from OK without loading a file, is removed
    // again.
    if (file.s_filename.isEmpty() && file.s_size == 0) {
      m_files.Delete(index);
      // The list is as it was before Add.
      m_files.SetChanged(wasChanged);
      ShowList(m_list->currentRow());
      return;
    }
    if (file.s_filename.isEmpty()) {
      file.s_filename = kNoName;
    }
    ShowList(index);
  });
}

void TIncludeForm::Change() {
  const int index = m_list->currentRow();
  // Exists rejects -1, the row when nothing is selected, so Enter or the button on an empty list
  // does nothing.
  if (!m_files.Exists(index)) {
    return;
  }
  OpenProperties(index, [this, index](bool confirmed) {
    // Cancel has already put back the snapshot, so there is nothing to update.
    if (!confirmed) {
      return;
    }
    m_files.Touch(index);
    CDataFile& file = *m_files.Get(index);
    if (file.s_filename.isEmpty()) {
      file.s_filename = kNoName;
    }
    // Only this entry's row is renamed; the selection and the other rows stay as they are.
    m_list->item(index)->setText(m_files.NameOf(index));
  });
}

void TIncludeForm::Delete() {
  const int index = m_list->currentRow();
  if (!m_files.Delete(index)) {
    return;
  }
  // Deleting index 2 of three files selects index 1; deleting the only file passes -1 and selects
  // nothing.
  ShowList(std::min(index, m_files.Count() - 1));
}

void TIncludeForm::Clear() {
  if (m_files.Count() == 0 || !Ui::Current().AskYesNo(QStringLiteral(
                                  "Are you sure you want to delete all included files?"))) {
    return;
  }
  m_files.Clear();
  // The changed flag is set explicitly after Clear.
  m_files.SetChanged(true);
  ShowList(-1);
}

void TIncludeForm::UpdateButtons() {
  // Change and Delete need a selected row; Clear only needs a non-empty list.
  const bool selected = m_files.Exists(m_list->currentRow());
  m_change->setEnabled(selected);
  m_delete->setEnabled(selected);
  m_clear->setEnabled(m_files.Count() > 0);
}

}  // namespace model
