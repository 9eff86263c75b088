/*
 * Two dialogs work over one CPackageTable. The install window lists every installed package and
 * can install, uninstall or open help. The extension window splits the non-hidden packages into
 * Used and Available lists. Each list item keeps its package's table index under kPackageRole, so
 * moves and lookups go back to the table instead of to the item text. The extension window writes
 * the Used list into the table only in done(), however it is closed, and then calls the closed
 * callback.
 */
#include "behaviour/ui/Extension_Form.h"

#include "platform/Platform_Folders.h"
#include "platform/Platform_Process.h"
#include "platform/Platform_Ui.h"
#include "platform/ui/Platform_Widgets.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace behaviour {

namespace {

// Items are looked up through this role because the lists skip hidden packages and split the
// table, so a row number is not a table index.
constexpr int kPackageRole = Qt::UserRole + 1;

QListWidgetItem* PackageItem(const CPackageTable& table, int index) {
  // Package texts come from the internet: list items never take them for rich text.
  auto* item = new QListWidgetItem(table.PackageName(index));
  item->setData(kPackageRole, index);
  return item;
}

// Returns -1 when the list has no current item, for example when it is empty.
int PackageOf(const QListWidget* list) {
  const QListWidgetItem* item = list->currentItem();
  return item != nullptr ? item->data(kPackageRole).toInt() : -1;
}

// The caption's shortcut key focuses the list, and the list takes all spare height. The new column
// comes back through `column` for the caller to place.
QListWidget* ListWithCaption(const QString& caption, QWidget* parent, QVBoxLayout*& column) {
  column = new QVBoxLayout;
  auto* label = new QLabel(caption, parent);
  auto* list = new QListWidget(parent);
  label->setBuddy(list);
  column->addWidget(label);
  column->addWidget(list, 1);
  return list;
}

}  // namespace

// Shows a message and returns false when the path is empty or is not an existing regular file.
// Otherwise the shell opens it with the file's own folder as working folder, and the shell's
// result is returned.
bool OpenPackageHelp(const CPackageTable& table, int index) {
  const QString path = table.HelpPath(index);
  if (path.isEmpty() || !QFileInfo(path).isFile()) {
    platform::Ui::Current().Message(
        QStringLiteral("The extension package has no help file that can be opened."));
    return false;
  }
  return platform::ShellOpen(path, {}, QFileInfo(path).absolutePath());
}

TPackageInstallForm::TPackageInstallForm(CPackageTable& table, QWidget* parent)
    : QDialog(parent), m_table(table) {
  setWindowTitle(QStringLiteral("Installing Extension Packages"));
  QVBoxLayout* column = nullptr;
  m_list = ListWithCaption(QStringLiteral("&Installed packages:"), this, column);
  auto* install = new QPushButton(QStringLiteral("I&nstall"), this);
  m_uninstall = new QPushButton(QStringLiteral("&Uninstall"), this);
  m_help = new QPushButton(QStringLiteral("&Help"), this);
  auto* more = new QPushButton(QStringLiteral("&Find More"), this);
  auto* close = new QPushButton(QStringLiteral("&Close"), this);
  auto* buttons = new QVBoxLayout;
  // Close goes below the stretch, at the bottom of the column, apart from the other buttons.
  for (QPushButton* button : {install, m_uninstall, m_help, more}) {
    buttons->addWidget(button);
  }
  buttons->addStretch(1);
  buttons->addWidget(close);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(column, 1);
  layout->addLayout(buttons);

  connect(install, &QPushButton::clicked, this, &TPackageInstallForm::Install);
  connect(m_uninstall, &QPushButton::clicked, this, &TPackageInstallForm::Uninstall);
  connect(m_help, &QPushButton::clicked, this, [this] { OpenPackageHelp(m_table, Selected()); });
  connect(more, &QPushButton::clicked, this, [] {
    platform::ShellOpen(platform::ProgramFolder() + QStringLiteral("help/extensions.html"), {}, {});
  });
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  connect(m_list, &QListWidget::currentRowChanged, this, &TPackageInstallForm::UpdateButtons);
  // Leaves the first package selected and the buttons set.
  Fill();
  resize(440, 320);
}

int TPackageInstallForm::Selected() const {
  return PackageOf(m_list);
}

void TPackageInstallForm::Fill() {
  // Rebuilt from the table, so after an install or uninstall the rows match the table's indices
  // again.
  m_list->clear();
  for (int i = 0; i < m_table.PackageCount(); ++i) {
    m_list->addItem(PackageItem(m_table, i));
  }
  if (m_list->count() > 0) {
    m_list->setCurrentRow(0);
  }
  // Also called directly, because with an empty table no row is set and no row change may arrive.
  UpdateButtons();
}

void TPackageInstallForm::UpdateButtons() {
  const int index = Selected();
  m_uninstall->setEnabled(index >= 0);
  // Help is enabled by the path text alone; OpenPackageHelp still checks that the file exists.
  m_help->setEnabled(!m_table.HelpPath(index).isEmpty());
}

void TPackageInstallForm::Install() {
  const std::optional<QString> file = platform::Ui::Current().OpenFileName(
      QStringLiteral("Installing an Extension Package"),
      QStringLiteral("Extension Packages (*.vex)"), platform::UserFilesFolder());
  // A cancelled or empty file choice, or a failed install, leaves the list as it is.
  if (file && !file->isEmpty() && m_table.InstallPackage(*file)) {
    Fill();
  }
}

void TPackageInstallForm::Uninstall() {
  if (m_table.UninstallPackage(Selected())) {
    Fill();
  }
}

TExtensionForm::TExtensionForm(CPackageTable& table, std::function<void()> closed, QWidget* parent)
    : QDialog(parent), m_table(table), m_closed(std::move(closed)) {
  setWindowTitle(QStringLiteral("Extension Packages"));
  QVBoxLayout* usedColumn = nullptr;
  QVBoxLayout* availableColumn = nullptr;
  m_used = ListWithCaption(QStringLiteral("&Used packages:"), this, usedColumn);
  m_available = ListWithCaption(QStringLiteral("&Available packages:"), this, availableColumn);
  m_add = new QPushButton(QStringLiteral("<"), this);
  m_add->setToolTip(QStringLiteral("Add the selected package to the Used list"));
  m_remove = new QPushButton(QStringLiteral(">"), this);
  m_remove->setToolTip(QStringLiteral("Remove the selected package from the Used list"));
  auto* moves = new QVBoxLayout;
  moves->addStretch(1);
  moves->addWidget(m_add);
  moves->addWidget(m_remove);
  moves->addStretch(1);
  auto* lists = new QHBoxLayout;
  lists->addLayout(usedColumn, 1);
  lists->addLayout(moves);
  lists->addLayout(availableColumn, 1);

  auto* group = new QGroupBox(QStringLiteral("Information"), this);
  m_information = new QLabel(group);
  m_information->setTextFormat(Qt::PlainText);
  m_information->setWordWrap(true);
  m_information->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  m_information->setMinimumHeight(m_information->fontMetrics().lineSpacing() * 6);
  auto* groupLayout = new QVBoxLayout(group);
  groupLayout->addWidget(m_information);

  m_help = new QPushButton(QStringLiteral("&Help"), this);
  auto* install = new QPushButton(QStringLiteral("&Install"), this);
  auto* ok = new QPushButton(QStringLiteral("&OK"), this);
  ok->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(m_help);
  buttons->addWidget(install);
  buttons->addStretch(1);
  buttons->addWidget(ok);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(lists, 1);
  layout->addWidget(group);
  layout->addLayout(buttons);

  connect(m_add, &QPushButton::clicked, this, [this] { Move(m_available, m_used); });
  connect(m_remove, &QPushButton::clicked, this, [this] { Move(m_used, m_available); });
  connect(m_available, &QListWidget::itemDoubleClicked, this,
          [this] { Move(m_available, m_used); });
  connect(m_used, &QListWidget::itemDoubleClicked, this, [this] { Move(m_used, m_available); });
  connect(m_used, &QListWidget::currentRowChanged, this, [this] { ShowInformation(m_used); });
  connect(m_available, &QListWidget::currentRowChanged, this,
          [this] { ShowInformation(m_available); });
  connect(m_help, &QPushButton::clicked, this, [this] { OpenPackageHelp(m_table, m_shown); });
  connect(install, &QPushButton::clicked, this, [this] {
    // The choice is kept by name across the install window, since installing or uninstalling can
    // shift the table's indices. Packages that are gone drop out, and new ones go to Available.
    const QStringList used = UsedList();
    TPackageInstallForm(m_table, this).exec();
    Fill(used);
  });
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  // At first the Used list is the table's own used set.
  QStringList used;
  for (int i = 0; i < m_table.PackageCount(); ++i) {
    if (m_table.IsUsed(i)) {
      used << m_table.PackageName(i);
    }
  }
  Fill(used);
  resize(560, 420);
}

void TExtensionForm::Fill(const QStringList& used) {
  m_used->clear();
  m_available->clear();
  for (int i = 0; i < m_table.PackageCount(); ++i) {
    // Hidden packages are never listed, so they can never be moved into Used.
    if (m_table.GetPackage(i)->s_hidden) {
      continue;
    }
    (used.contains(m_table.PackageName(i)) ? m_used : m_available)
        ->addItem(PackageItem(m_table, i));
  }
  // Just after clear() no row is current, so this blanks the information and sets the buttons.
  // Setting row 0 then emits currentRowChanged, which shows that package. Used is preferred when
  // it has any item.
  ShowInformation(m_used->count() > 0 ? m_used : m_available);
  if (QListWidget* list = m_used->count() > 0 ? m_used : m_available; list->count() > 0) {
    list->setCurrentRow(0);
  }
}

void TExtensionForm::Move(QListWidget* from, QListWidget* to) {
  // With no current item in the source list, nothing moves.
  const int row = from->currentRow();
  if (row < 0) {
    return;
  }
  const int index = from->item(row)->data(kPackageRole).toInt();
  // Taking the item can move the source list's current row and show that package for a moment; the
  // last call below shows the moved one instead.
  delete from->takeItem(row);
  // Both lists keep table order.
  int at = 0;
  // Finds the first row with a larger table index. Example: moving index 5 into a list holding 1,
  // 4, 7 stops at row 2, giving 1, 4, 5, 7.
  while (at < to->count() && to->item(at)->data(kPackageRole).toInt() < index) {
    ++at;
  }
  to->insertItem(at, PackageItem(m_table, index));
  to->setCurrentRow(at);
  to->setFocus();
  ShowInformation(to);
}

void TExtensionForm::ShowInformation(QListWidget* list) {
  // m_shown is what Help opens, so it follows whichever list last changed or received a package,
  // not the focused one.
  m_shown = PackageOf(list);
  m_add->setEnabled(m_available->currentRow() >= 0);
  m_remove->setEnabled(m_used->currentRow() >= 0);
  m_help->setEnabled(!m_table.HelpPath(m_shown).isEmpty());
  if (m_shown < 0) {
    m_information->clear();
    return;
  }
  // The label was made plain text, so package fields appear exactly as written.
  m_information->setText(QStringLiteral("%1\n\nAuthor: %2\nVersion: %3\nDate: %4\nLicense: %5")
                             .arg(m_table.PackageDescription(m_shown),
                                  m_table.PackageAuthor(m_shown), m_table.PackageVersion(m_shown),
                                  m_table.PackageDate(m_shown), m_table.PackageLicense(m_shown)));
}

// Names come in row order. done() and the install button match packages by these names.
QStringList TExtensionForm::UsedList() const {
  QStringList names;
  for (int row = 0; row < m_used->count(); ++row) {
    names << m_used->item(row)->text();
  }
  return names;
}

void TExtensionForm::done(int result) {
  // However the window closes, the Used list is the project's choice now.
  const QStringList used = UsedList();
  // Every package is set or cleared, so afterwards the used set is exactly the non-hidden packages
  // named in the Used list. A hidden package is cleared even when its name is listed.
  for (int i = 0; i < m_table.PackageCount(); ++i) {
    if (used.contains(m_table.PackageName(i)) && !m_table.GetPackage(i)->s_hidden) {
      m_table.SetUsed(i);
    } else {
      m_table.ClearUsed(i);
    }
  }
  // Runs before the base done(), on accept and reject alike, while the dialog still exists.
  if (m_closed) {
    m_closed();
  }
  QDialog::done(result);
}

}  // namespace behaviour
