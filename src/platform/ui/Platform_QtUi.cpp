#include "platform/ui/Platform_QtUi.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QProgressDialog>

#include <algorithm>

namespace platform {

namespace {

QMessageBox::StandardButton Ask(QWidget* parent, const QString& question,
                                QMessageBox::StandardButtons buttons) {
  QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(), question, buttons,
                  parent);
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(buttons.testFlag(QMessageBox::Ok) ? QMessageBox::Ok : QMessageBox::Yes);
  // Closing the box through the window manager means the most cautious answer.
  box.setEscapeButton(buttons.testFlag(QMessageBox::Cancel) ? QMessageBox::Cancel
                                                            : QMessageBox::No);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace

QtUi::QtUi(QWidget* parent) : m_parent(parent) {}

QtUi::~QtUi() {
  delete m_progress;
}

void QtUi::Message(const QString& text, MessageKind kind) {
  QMessageBox::Icon icon = QMessageBox::Information;
  if (kind == MessageKind::Warning) {
    icon = QMessageBox::Warning;
  } else if (kind == MessageKind::Error) {
    icon = QMessageBox::Critical;
  }
  QMessageBox box(icon, QApplication::applicationDisplayName(), text, QMessageBox::Ok, m_parent);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

bool QtUi::AskYesNo(const QString& question) {
  return Ask(m_parent, question, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

Ui::Answer QtUi::AskYesNoCancel(const QString& question) {
  switch (Ask(m_parent, question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
    case QMessageBox::Yes:
      return Answer::Yes;
    case QMessageBox::No:
      return Answer::No;
    default:
      return Answer::Cancel;
  }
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

void QtUi::ProgressBegin(const QString& text) {
  if (m_progress == nullptr) {
    m_progress = new QProgressDialog(m_parent);
    m_progress->setWindowTitle(QApplication::applicationDisplayName());
    m_progress->setCancelButton(nullptr);
    m_progress->setRange(0, 100);
    m_progress->setMinimumDuration(0);
    // Application-modal: nothing can be edited while the work runs.
    m_progress->setWindowModality(Qt::ApplicationModal);
    m_progress->setAutoClose(false);
    m_progress->setAutoReset(false);
  }
  ++m_progressDepth;
  m_progress->setLabelText(text);
  m_progress->setValue(0);
  m_progress->show();
  QApplication::setOverrideCursor(Qt::BusyCursor);
  QApplication::processEvents();
}

void QtUi::ProgressStep(int percent) {
  if (m_progress == nullptr) {
    return;
  }
  m_progress->setValue(std::clamp(percent, 0, 100));
  QApplication::processEvents();
}

void QtUi::ProgressEnd() {
  if (m_progressDepth == 0) {
    return;
  }
  QApplication::restoreOverrideCursor();
  if (--m_progressDepth == 0) {
    delete m_progress;
    m_progress = nullptr;
  }
}

std::optional<QString> QtUi::OpenFileName(const QString& title, const QString& filter,
                                          const QString& initialPath) {
  const QString name = QFileDialog::getOpenFileName(m_parent, title, initialPath, filter);
  return name.isEmpty() ? std::nullopt : std::optional<QString>(name);
}

std::optional<QString> QtUi::SaveFileName(const QString& title, const QString& filter,
                                          const QString& initialPath) {
  const QString name = QFileDialog::getSaveFileName(m_parent, title, initialPath, filter);
  return name.isEmpty() ? std::nullopt : std::optional<QString>(name);
}

}  // namespace platform
