/*
 * Edits one script of a project in a window of its own: a name box, the shared code tool bar, and
 * a code editor with a hidden search panel. Each edit of the text or the name is written straight
 * into the script list and marks the window changed. The text and name from opening are kept, so
 * that closeEvent can give them back when the user declines to save. The window size is stored in
 * the preferences and reused by sizeHint.
 */
#include "script/ui/Script_Form.h"

#include "model/Project.h"
#include "model/Script_Class.h"
#include "platform/Platform_Preferences.h"
#include "script/ui/Code_Editor.h"
#include "script/ui/Code_Tools.h"
#include "script/ui/Search_Panel.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace script {

namespace {

// Stored text has its lines joined by CR LF, without a break after the last.
QString Stored(const TEditor& editor) {
  // Removes the last two characters, the CR LF that closes the editor's text.
  return editor.GetTheText().chopped(2);
}

}  // namespace

TScriptForm::TScriptForm(model::CProject& project, int index, platform::Preferences& prefs,
                         QWidget* parent)
    : QWidget(parent),
      m_scripts(project.scripts),
      m_index(index),
      m_prefs(prefs),
      m_keptText(Script().s_text),
      m_keptName(m_scripts.NameOf(index)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);

  m_editor = new TEditor(prefs, &project, true, this);
  m_search = new TSearchPanel(*m_editor, prefs, this);
  m_search->hide();
  QToolBar* bar = BuildCodeToolBar(
      *this, *m_editor, *m_search, prefs,
      {[this] { CloseKeepingChanges(); },
       [this] { return QStringLiteral("Script: ") + m_scripts.NameOf(m_index); }, true, false});
  column->addWidget(bar);

  auto* nameRow = new QHBoxLayout();
  nameRow->setContentsMargins(6, 0, 6, 0);
  m_name = new QLineEdit(m_scripts.NameOf(index), this);
  nameRow->addWidget(platform::PlainLabel(QStringLiteral("&Name:"), m_name));
  nameRow->addWidget(m_name, 1);
  column->addLayout(nameRow);
  column->addWidget(m_editor, 1);
  column->addWidget(m_search);

  // The text is loaded before TextEdited is connected, so opening writes nothing into the script.
  m_editor->SetTheText(Script().s_text);
  connect(m_editor, &TEditor::TextEdited, this, &TScriptForm::TextEdited);
  connect(m_editor, &TEditor::ResourceRequested, this, &TScriptForm::ResourceRequested);
  connect(m_name, &QLineEdit::textEdited, this, &TScriptForm::Rename);
  ShowTitle();
  setFocusProxy(m_editor);
}

model::CScript& TScriptForm::Script() const {
  return *m_scripts.GetAs<model::CScript>(m_index);
}

QSize TScriptForm::sizeHint() const {
  return {m_prefs.ScriptWidth, m_prefs.ScriptHeight};
}

void TScriptForm::TextEdited() {
  Script().s_text = Stored(*m_editor);
  // Touch is called with the index after each edit; m_changed records that this window changed the
  // script.
  m_scripts.Touch(m_index);
  m_changed = true;
}

void TScriptForm::Rename(const QString& name) {
  m_scripts.SetName(m_index, name);
  m_changed = true;
  ShowTitle();
}

void TScriptForm::ShowTitle() {
  setWindowTitle(QStringLiteral("Script Properties: ") + m_scripts.NameOf(m_index));
}

void TScriptForm::CloseKeepingChanges() {
  m_closing.CloseKeepingChanges(this);
}

void TScriptForm::closeEvent(QCloseEvent* event) {
  const QString question =
      QStringLiteral("Save the changes to ") + m_scripts.NameOf(m_index) + QLatin1Char('?');
  // The first argument is true only when this window made a change and the list still reports
  // changes. The function passed in puts back the text and name from opening.
  if (!m_closing.MayClose(m_changed && m_scripts.Changed(), question, [this] {
        Script().s_text = m_keptText;
        m_scripts.SetName(m_index, m_keptName);
        // The title tells the tree that the name went back.
        ShowTitle();
      })) {
    event->ignore();
    return;
  }
  event->accept();
}

void TScriptForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const QWidget* frame = parentWidget() != nullptr ? parentWidget() : this;
  // A hidden form, or a maximized or minimized frame, stores nothing, so the preferred size stays
  // a normal window size.
  if (isVisible() && !frame->isMaximized() && !frame->isMinimized()) {
    m_prefs.ScriptWidth = width();
    m_prefs.ScriptHeight = height();
  }
}

void TScriptForm::keyPressEvent(QKeyEvent* event) {
  // Exactly Ctrl+F; Ctrl+Shift+F and other combinations go on to the base class.
  if (event->key() == Qt::Key_F && event->modifiers() == Qt::ControlModifier) {
    m_search->Open();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace script
