/*
 * Implements the Ui interface with Qt dialogs under one parent widget: plain-text message and
 * question boxes, input dialogs, a shared progress dialog and file choosers. Yes/No-style
 * questions go through Ask, which fixes a default answer and an escape answer. Progress calls
 * nest. ProgressBegin and ProgressEnd must pair, the dialog exists while the depth is above zero,
 * and each Begin pushes a busy cursor that its End pops. File dialogs start where StartPath puts
 * them and name the program's file types through TFileTypeNames.
 */
#include "platform/ui/Platform_QtUi.h"

#include "platform/Platform_Folders.h"
#include "platform/ui/Platform_Widgets.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>

#include <algorithm>

namespace platform {

namespace {

QMessageBox::StandardButton Ask(QWidget* parent, const QString& question,
                                QMessageBox::StandardButtons buttons) {
  QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(), question, buttons,
                  parent);
  box.setTextFormat(Qt::PlainText);
  // Enter gives the affirmative answer: OK in OK/Cancel boxes, Yes in the others.
  box.setDefaultButton(buttons.testFlag(QMessageBox::Ok) ? QMessageBox::Ok : QMessageBox::Yes);
  // Closing the box through the window manager means the most cautious answer.
  box.setEscapeButton(buttons.testFlag(QMessageBox::Cancel) ? QMessageBox::Cancel
                                                            : QMessageBox::No);
  // exec() returns the value of the standard button pressed, so the cast gives that button back.
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

// Room for long names and a details view, where the screen has it.
const QSize kLeastFileDialogSize(800, 500);
// What a window manager's frame may add around a dialog, which is unknown before it shows.
const QSize kFrameAllowance(16, 48);

// Where a dialog starts: a remembered place as the logic gives it, else the user's files. A
// bare name is proposed inside the user's folder, and a place whose folder is gone falls back
// there too, never into the program's working folder.
QString StartPath(const QString& initialPath) {
  const QFileInfo info(initialPath);
  if (initialPath.isEmpty()) {
    return UserFilesFolder();
  }
  // A relative name is appended to the user's folder as it stands; no separator is added here.
  if (info.isRelative()) {
    return UserFilesFolder() + initialPath;
  }
  // An existing folder is kept as given, and so is a file whose folder exists; the file itself
  // need not exist, as when saving.
  if (info.isDir() || QFileInfo(info.absolutePath()).isDir()) {
    return initialPath;
  }
  // A path into a missing folder keeps only its name: "/gone/x.txt" becomes the user's folder
  // followed by "x.txt".
  return UserFilesFolder() + info.fileName();
}

}  // namespace

// Compares suffixes in lower case, so "GAME.VZK" matches. Folders, and files with any other
// suffix, get QFileIconProvider's own type name.
QString TFileTypeNames::type(const QFileInfo& info) const {
  static const struct {
    const char* suffix;
    const char* name;
  } kTypes[] = {{"vz81", "Vorzel Game"},        {"vzk", "Vorzel Game"},
                {"vz6", "Vorzel Game"},         {"vzd", "Vorzel Game (old)"},
                {"vzres", "Vorzel Resources"},  {"vzspr", "Vorzel Sprite"},
                {"vzbck", "Vorzel Background"}, {"vztrg", "Vorzel Triggers"},
                {"vzl", "Vorzel Scripts"},      {"vex", "Vorzel Extension Package"}};
  if (info.isFile()) {
    const QString suffix = info.suffix().toLower();
    for (const auto& [known, name] : kTypes) {
      if (suffix == QLatin1String(known)) {
        return QLatin1String(name);
      }
    }
    // Backups: ".gb1" to ".gb9".
    if (suffix.size() == 3 && suffix.startsWith(QLatin1String("gb")) && suffix[2].isDigit() &&
        suffix[2] != QLatin1Char('0')) {
      return QStringLiteral("Vorzel Game Backup");
    }
  }
  return QFileIconProvider::type(info);
}

QtUi::QtUi(QWidget* parent) : m_parent(parent) {}

QtUi::~QtUi() {
  // Frees a progress dialog that is still open because the Begin and End calls did not balance.
  delete m_progress;
}

void QtUi::Message(const QString& text, MessageKind kind) {
  // Any kind other than Warning and Error shows the information icon.
  QMessageBox::Icon icon = QMessageBox::Information;
  if (kind == MessageKind::Warning) {
    icon = QMessageBox::Warning;
  } else if (kind == MessageKind::Error) {
    icon = QMessageBox::Critical;
  }
  QMessageBox box(icon, QApplication::applicationDisplayName(), text, QMessageBox::Ok, m_parent);
  // Plain text keeps a message that contains '<' from being read as rich text.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

bool QtUi::AskYesNo(const QString& question) {
  return Ask(m_parent, question, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

Ui::Answer QtUi::AskYesNoCancel(const QString& question) {
  // Cancel, the escape answer and any other return all map to Cancel.
  switch (Ask(m_parent, question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
    case QMessageBox::Yes:
      return Answer::Yes;
    case QMessageBox::No:
      return Answer::No;
    default:
      return Answer::Cancel;
  }
}

Ui::Answer QtUi::AskYesNoOr(const QString& question, const QString& third) {
  QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(), question,
                  QMessageBox::Yes | QMessageBox::No, m_parent);
  box.setTextFormat(Qt::PlainText);
  // The extra button has no standard value, so the answer is read from clickedButton() and not
  // from exec(). That button reports Cancel.
  QPushButton* other = box.addButton(third, QMessageBox::DestructiveRole);
  box.setDefaultButton(QMessageBox::Yes);
  box.setEscapeButton(QMessageBox::No);
  box.exec();
  if (box.clickedButton() == other) {
    return Answer::Cancel;
  }
  // Escape counts as clicking No, so closing the box gives No, not Cancel.
  return box.clickedButton() == box.button(QMessageBox::Yes) ? Answer::Yes : Answer::No;
}

bool QtUi::AskOkCancel(const QString& question) {
  return Ask(m_parent, question, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

std::optional<QString> QtUi::PromptText(const QString& caption, const QString& prompt,
                                        const QString& initial) {
  QInputDialog dialog(m_parent);
  dialog.setWindowTitle(caption);
  dialog.setLabelText(prompt);
  dialog.setTextValue(initial);
  if (dialog.exec() != QDialog::Accepted) {
    return std::nullopt;
  }
  return dialog.textValue();
}

std::optional<std::vector<int>> QtUi::PromptNumbers(const QString& caption,
                                                    const std::vector<NumberField>& fields) {
  QDialog dialog(m_parent);
  dialog.setWindowTitle(caption);
  // The layout and the widgets are children of the dialog and are freed with it when the function
  // returns.
  auto* form = new QFormLayout(&dialog);
  std::vector<QSpinBox*> boxes;
  for (const NumberField& field : fields) {
    auto* box = new QSpinBox(&dialog);
    // The range is set before the value so that a value outside QSpinBox's default 0..99 is not
    // clamped.
    box->setRange(field.minimum, field.maximum);
    box->setValue(field.value);
    form->addRow(PlainLabel(field.label, box), box);
    boxes.push_back(box);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  form->addRow(buttons);
  // Selecting the first field's text lets typing replace its value at once.
  if (!boxes.empty()) {
    boxes.front()->selectAll();
  }
  if (dialog.exec() != QDialog::Accepted) {
    return std::nullopt;
  }
  // One value is returned for each field, in the order of `fields`.
  std::vector<int> values;
  for (const QSpinBox* box : boxes) {
    values.push_back(box->value());
  }
  return values;
}

void QtUi::ProgressBegin(const QString& text) {
  // A nested Begin reuses the open dialog, only changing its text and resetting it to 0.
  if (m_progress == nullptr) {
    m_progress = new QProgressDialog(m_parent);
    m_progress->setWindowTitle(QApplication::applicationDisplayName());
    // Without a cancel button, the running work cannot be stopped from the dialog.
    m_progress->setCancelButton(nullptr);
    m_progress->setRange(0, 100);
    m_progress->setMinimumDuration(0);
    // Application-modal: nothing can be edited while the work runs.
    m_progress->setWindowModality(Qt::ApplicationModal);
    // Without these two settings, reaching 100 would hide or reset the dialog while the depth is
    // still above zero.
    m_progress->setAutoClose(false);
    m_progress->setAutoReset(false);
  }
  ++m_progressDepth;
  m_progress->setLabelText(text);
  m_progress->setValue(0);
  m_progress->show();
  QApplication::setOverrideCursor(Qt::BusyCursor);
  // Processing events here paints the dialog before the caller's work blocks the event loop.
  QApplication::processEvents();
}

void QtUi::ProgressStep(int percent) {
  // A step outside a Begin/End pair is ignored.
  if (m_progress == nullptr) {
    return;
  }
  m_progress->setValue(std::clamp(percent, 0, 100));
  QApplication::processEvents();
}

void QtUi::ProgressEnd() {
  // An unmatched End does nothing, so the cursor is never restored more often than it was
  // overridden.
  if (m_progressDepth == 0) {
    return;
  }
  // One cursor is restored for each End; only the outermost End deletes the dialog.
  QApplication::restoreOverrideCursor();
  if (--m_progressDepth == 0) {
    delete m_progress;
    m_progress = nullptr;
  }
}

std::optional<QString> QtUi::OpenFileName(const QString& title, const QString& filter,
                                          const QString& initialPath) {
  return ChooseFile(title, filter, initialPath, QFileDialog::AcceptOpen);
}

std::optional<QString> QtUi::SaveFileName(const QString& title, const QString& filter,
                                          const QString& initialPath) {
  return ChooseFile(title, filter, initialPath, QFileDialog::AcceptSave);
}

std::optional<QString> QtUi::ChooseFile(const QString& title, const QString& filter,
                                        const QString& initialPath, int mode) {
  // Outlives the dialog, whose file model asks it from a thread of its own.
  TFileTypeNames types;
  // `mode` is a QFileDialog::AcceptMode passed as an int. In open mode the chosen file must also
  // exist.
  QFileDialog dialog(m_parent, title, StartPath(initialPath), filter);
  dialog.setObjectName(QStringLiteral("FileDialog"));
  dialog.setAcceptMode(static_cast<QFileDialog::AcceptMode>(mode));
  dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                     : QFileDialog::AnyFile);
  // The dialog does not take ownership of the provider.
  dialog.setIconProvider(&types);
  // Within the screen, with room for the frame around the dialog.
  const QSize most = dialog.screen()->availableGeometry().size() - kFrameAllowance;
  // For example, the size grows to at least 800x500, and on an available area of 1024x600 it is
  // capped at 1008x552.
  dialog.resize(dialog.size().expandedTo(kLeastFileDialogSize).boundedTo(most));
  // Cancelling and an empty selection both give no name.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return std::nullopt;
  }
  // Both file modes allow a single file, so the first selected file is the answer.
  return dialog.selectedFiles().constFirst();
}

}  // namespace platform
