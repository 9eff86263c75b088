/*
 * Edits the project's list of triggers. The left side lists the existing triggers; the right side
 * shows the selected trigger's name, condition, moment of checking and constant name. Each list
 * item carries the trigger's index as user data, because deleted slots are skipped and rows and
 * indices differ. Every edit in the fields is written into the selected trigger at once through
 * Edited. ShowSelected sets m_showing while it fills the fields, so that filling them does not
 * trigger Edited. A copy of the triggers taken at opening is put back when closing declines to
 * keep the changes.
 */
#include "script/ui/Trigger_Form.h"

#include "model/Project.h"
#include "platform/Platform_Preferences.h"
#include "platform/Platform_Ui.h"
#include "platform/Support_FileName.h"
#include "script/ui/Code_Form.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace script {

namespace {

// The filter and extension used by the Load and Save dialogs.
const QString kTriggerFilter = QStringLiteral("Vorzel Trigger Files (*.vztrg)");
const QString kTriggerExt = QStringLiteral(".vztrg");

}  // namespace

TTriggerForm::TTriggerForm(model::CProject& project, platform::Preferences& prefs, QWidget* parent)
    : QWidget(parent), m_project(project), m_prefs(prefs), m_snapshot(project.triggers) {
  setWindowTitle(QStringLiteral("Triggers"));
  auto* row = new QHBoxLayout(this);

  auto* left = new QVBoxLayout();
  m_list = new QListWidget(this);
  left->addWidget(m_list, 1);
  auto* listButtons = new QHBoxLayout();
  // Makes a push button in `into` that calls the member `run`; autoDefault is off so that Enter in
  // a field presses none of them.
  const auto button = [this](QBoxLayout* into, const char* caption, void (TTriggerForm::*run)()) {
    auto* b = new QPushButton(QString::fromLatin1(caption), this);
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, run);
    into->addWidget(b);
    return b;
  };
  button(listButtons, "&Add", &TTriggerForm::Add);
  button(listButtons, "&Delete", &TTriggerForm::Delete);
  left->addLayout(listButtons);
  auto* fileButtons = new QHBoxLayout();
  button(fileButtons, "&Load", &TTriggerForm::Load);
  button(fileButtons, "&Save", &TTriggerForm::Save);
  button(fileButtons, "&Clear", &TTriggerForm::Clear);
  left->addLayout(fileButtons);
  row->addLayout(left);

  auto* right = new QVBoxLayout();
  m_group = new QGroupBox(this);
  auto* form = new QFormLayout(m_group);
  m_name = new QLineEdit(m_group);
  form->addRow(platform::PlainLabel(QStringLiteral("&Name:"), m_name), m_name);
  m_condition = new QPlainTextEdit(m_group);
  m_condition->setTabChangesFocus(true);
  form->addRow(platform::PlainLabel(QStringLiteral("&Condition:"), m_condition), m_condition);
  auto* codeEditor = new QPushButton(QStringLiteral("&Use code editor"), m_group);
  codeEditor->setAutoDefault(false);
  connect(codeEditor, &QPushButton::clicked, this, &TTriggerForm::UseCodeEditor);
  form->addRow(QString(), codeEditor);
  auto* moments = new QGroupBox(QStringLiteral("Moment of checking:"), m_group);
  auto* momentRow = new QVBoxLayout(moments);
  m_moment = new QButtonGroup(this);
  // The stored numbers put the middle of the step first.
  const std::pair<const char*, int> kMoments[] = {
      {"&Begin of step", model::CTrigger::kBeginOfStep},
      {"&Middle of step", model::CTrigger::kMiddleOfStep},
      {"&End of step", model::CTrigger::kEndOfStep}};
  for (const auto& [caption, moment] : kMoments) {
    auto* radio = new QRadioButton(QString::fromLatin1(caption), moments);
    // The button id is the stored moment number, so checkedId and button(i_moment) convert between
    // radio and trigger without a table.
    m_moment->addButton(radio, moment);
    momentRow->addWidget(radio);
  }
  form->addRow(moments);
  m_constant = new QLineEdit(m_group);
  form->addRow(platform::PlainLabel(QStringLiteral("Co&nstant name:"), m_constant), m_constant);
  right->addWidget(m_group, 1);
  auto* ok = new QPushButton(QStringLiteral("&OK"), this);
  connect(ok, &QPushButton::clicked, this, &TTriggerForm::CloseKeepingChanges);
  right->addWidget(ok);
  row->addLayout(right, 1);

  connect(m_list, &QListWidget::currentRowChanged, this, &TTriggerForm::ShowSelected);
  connect(m_name, &QLineEdit::textEdited, this, &TTriggerForm::Edited);
  connect(m_condition, &QPlainTextEdit::textChanged, this, &TTriggerForm::Edited);
  connect(m_constant, &QLineEdit::textEdited, this, &TTriggerForm::Edited);
  connect(m_moment, &QButtonGroup::idClicked, this, &TTriggerForm::Edited);
  // No index is given, so the first trigger, if any, is shown.
  FillList(-1);
}

model::CTriggerList& TTriggerForm::Triggers() const {
  return m_project.triggers;
}

model::CTrigger* TTriggerForm::Selected() const {
  const QListWidgetItem* item = m_list->currentItem();
  // The item's user data, not its row, gives the index passed to Get; the result is null when
  // nothing is selected.
  return item != nullptr ? Triggers().Get(item->data(Qt::UserRole).toInt()) : nullptr;
}

void TTriggerForm::FillList(int select) {
  m_list->clear();
  int row = -1;
  for (int i = 0; i < Triggers().Count(); ++i) {
    // Deleted slots keep their number but get no row.
    if (!Triggers().Exists(i)) {
      continue;
    }
    auto* item = new QListWidgetItem(Triggers().NameOf(i), m_list);
    item->setData(Qt::UserRole, i);
    if (i == select) {
      row = m_list->count() - 1;
    }
  }
  // The row of `select` if it has one, else the first row, else none. With slots 0 to 3, slots 0
  // and 2 deleted and `select` 3, slot 1 is row 0 and slot 3 is row 1, so row 1 is chosen.
  m_list->setCurrentRow(row >= 0 ? row : (m_list->count() > 0 ? 0 : -1));
  // Also called directly, since setCurrentRow reports nothing when the row does not change.
  ShowSelected();
}

void TTriggerForm::ShowTrigger(int index) {
  // Looks for the row whose user data is `index`; an index with no row, deleted or out of range,
  // changes nothing.
  for (int row = 0; row < m_list->count(); ++row) {
    if (m_list->item(row)->data(Qt::UserRole).toInt() == index) {
      m_list->setCurrentRow(row);
      return;
    }
  }
}

void TTriggerForm::ShowSelected() {
  const model::CTrigger* trigger = Selected();
  // Only a change in the group's visibility refits the window, not every change of selection.
  if (m_group->isVisibleTo(this) != (trigger != nullptr)) {
    m_group->setVisible(trigger != nullptr);
    // The window grows to show the group, and goes back when it hides.
    platform::FitToContents(this);
  }
  if (trigger == nullptr) {
    return;
  }
  // setPlainText emits textChanged, which reaches Edited; m_showing makes Edited ignore it, so
  // showing a trigger neither rewrites it nor marks it changed.
  m_showing = true;
  m_name->setText(trigger->i_name);
  m_condition->setPlainText(trigger->i_condition);
  // A moment with no radio button leaves the check as it was.
  if (QAbstractButton* moment = m_moment->button(trigger->i_moment)) {
    moment->setChecked(true);
  }
  m_constant->setText(trigger->i_constname);
  m_showing = false;
}

void TTriggerForm::Edited() {
  model::CTrigger* trigger = Selected();
  if (m_showing || trigger == nullptr) {
    return;
  }
  // All four fields are written back on any single edit.
  trigger->i_name = m_name->text();
  trigger->i_condition = m_condition->toPlainText();
  // With no radio checked, the stored moment stays.
  trigger->i_moment = m_moment->checkedId() >= 0 ? m_moment->checkedId() : trigger->i_moment;
  trigger->i_constname = m_constant->text();
  // The row's text follows the name as it is typed.
  m_list->currentItem()->setText(trigger->i_name);
  m_changed = true;
  Triggers().MarkChanged();
}

void TTriggerForm::Add() {
  // The new trigger is selected through its index.
  const int index = Triggers().Add();
  m_changed = true;
  FillList(index);
}

void TTriggerForm::Delete() {
  const model::CTrigger* trigger = Selected();
  if (trigger == nullptr) {
    return;
  }
  const int row = m_list->currentRow();
  // Deleted by the index stored in the item, not by the row.
  Triggers().Delete(m_list->currentItem()->data(Qt::UserRole).toInt());
  m_changed = true;
  FillList(-1);
  // The same row stays selected, or the last row if the deleted one was last. Deleting row 2 of 3
  // leaves 2 rows and selects row 1; deleting the only row gives -1, no selection.
  m_list->setCurrentRow(std::min(row, m_list->count() - 1));
}

void TTriggerForm::Load() {
  const std::optional<QString> chosen = platform::Ui::Current().OpenFileName(
      QStringLiteral("Load Triggers"), kTriggerFilter, QString());
  if (!chosen || chosen->isEmpty()) {
    return;
  }
  // A file that fails to load leaves the triggers and the changed flag untouched.
  if (!Triggers().LoadTriggerFile(*chosen)) {
    return;
  }
  m_changed = true;
  Triggers().MarkChanged();
  FillList(-1);
}

void TTriggerForm::Save() {
  const std::optional<QString> chosen = platform::Ui::Current().SaveFileName(
      QStringLiteral("Save Triggers"), kTriggerFilter, QString());
  if (!chosen || chosen->isEmpty()) {
    return;
  }
  QString fileName = *chosen;
  // Only the name part is tested, so "x.d/list" gets ".vztrg" but "list.old" is kept as it is.
  if (platform::ExtractFileExt(platform::ExtractFileName(fileName)).isEmpty()) {
    fileName += kTriggerExt;
  }
  if (!Triggers().SaveTriggerFile(fileName)) {
    // Saving changes neither m_changed nor the triggers.
    platform::Ui::Current().Message(QStringLiteral("Failed to save the triggers."),
                                    platform::Ui::MessageKind::Error);
  }
}

void TTriggerForm::Clear() {
  bool any = false;
  // Looks for at least one existing trigger; when there is none, nothing is asked.
  for (int i = 0; i < Triggers().Count(); ++i) {
    any = any || Triggers().Exists(i);
  }
  if (!any || !platform::Ui::Current().AskYesNo(
                  QStringLiteral("Are you sure you want to delete all triggers?"))) {
    return;
  }
  // Every trigger goes, but not its slot: objects' trigger events keep numbers no new trigger
  // will take.
  for (int i = 0; i < Triggers().Count(); ++i) {
    Triggers().Delete(i);
  }
  m_changed = true;
  FillList(-1);
}

void TTriggerForm::UseCodeEditor() {
  model::CTrigger* trigger = Selected();
  if (trigger == nullptr) {
    return;
  }
  TCodeForm::ROptions options;
  options.caption = QStringLiteral("Trigger condition: ") + trigger->i_name;
  options.printName = options.caption;
  // The code form runs as a modal dialog over the condition; its resource requests are passed on
  // as this form's own.
  TCodeForm code(m_project, m_prefs, trigger->i_condition, options, this);
  connect(&code, &TCodeForm::ResourceRequested, this, &TTriggerForm::ResourceRequested);
  if (code.exec() == QDialog::Accepted && code.Text() != trigger->i_condition) {
    // Setting the text box emits textChanged, so Edited stores the new condition and marks the
    // triggers changed, just as typing would.
    m_condition->setPlainText(code.Text());
  }
}

void TTriggerForm::CloseKeepingChanges() {
  m_closing.CloseKeepingChanges(this);
}

void TTriggerForm::closeEvent(QCloseEvent* event) {
  // The first argument is true only when this window changed something and the list still reports
  // changes. The function passed in restores the snapshot and marks the list changed.
  if (!m_closing.MayClose(m_changed && Triggers().Changed(),
                          QStringLiteral("Save the changes to the triggers?"), [this] {
                            Triggers() = m_snapshot;
                            Triggers().MarkChanged();
                          })) {
    event->ignore();
    return;
  }
  event->accept();
}

}  // namespace script
