#include "script/ui/Script_Form.h"

#include "model/Project.h"
#include "model/Script_Class.h"
#include "platform/Platform_Preferences.h"
#include "script/ui/Code_Editor.h"
#include "script/ui/Search_Panel.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace script {

namespace {

// How often the tool bar follows what the editor can do.
constexpr int kCommandsMs = 200;

// Stored text has its lines joined by CR LF, without a break after the last.
QString Stored(const TEditor& editor) {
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

  auto* bar = new QToolBar(this);
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  m_editor = new TEditor(prefs, &project, this);
  m_search = new TSearchPanel(*m_editor, prefs, this);
  m_search->hide();
  const auto command = [this, bar](const char* name, const QString& caption, const QString& hint,
                                   const std::function<void()>& run) {
    QAction* action = bar->addAction(caption, this, [this, run] {
      run();
      m_editor->Refresh();
    });
    action->setObjectName(QLatin1String(name));
    action->setToolTip(hint);
    return action;
  };
  CEditorModel& model = m_editor->Model();
  command("OK", QStringLiteral("OK"), QStringLiteral("OK, Save changes"),
          [this] { CloseKeepingChanges(); });
  bar->addSeparator();
  command("Load", QStringLiteral("Load"), QStringLiteral("Load the code from a text file"),
          [&model] { model.Load(); });
  command("Save", QStringLiteral("Save"), QStringLiteral("Save the code to a text file"),
          [&model] { model.Save(); });
  command("Print", QStringLiteral("Print"), QStringLiteral("Print the code"),
          [this] { m_editor->Print(QStringLiteral("Script: ") + m_scripts.NameOf(m_index)); });
  bar->addSeparator();
  command("Undo", QStringLiteral("Undo"), QStringLiteral("Undo"), [&model] { model.Undo(); });
  command("Redo", QStringLiteral("Redo"), QStringLiteral("Redo"), [&model] { model.Redo(); });
  bar->addSeparator();
  command("Cut", QStringLiteral("Cut"), QStringLiteral("Cut"), [&model] { model.ClipboardCut(); });
  command("Copy", QStringLiteral("Copy"), QStringLiteral("Copy"),
          [&model] { model.ClipboardCopy(); });
  command("Paste", QStringLiteral("Paste"), QStringLiteral("Paste"),
          [&model] { model.ClipboardPaste(); });
  bar->addSeparator();
  command("Find", QStringLiteral("Find"), QStringLiteral("Find and replace"), [this] {
    if (m_search->isVisible()) {
      m_search->hide();
      platform::FitToContents(this);
      m_editor->View()->setFocus();
    } else {
      m_search->Open();
    }
  });
  bar->addSeparator();
  QAction* check = command("Check", QStringLiteral("Check"),
                           QStringLiteral("Check the script for syntax errors"),
                           [this] { m_prefs.CheckCode = !m_prefs.CheckCode; });
  check->setCheckable(true);
  check->setChecked(m_prefs.CheckCode);
  QAction* complete = command("Completion", QStringLiteral("Completion"),
                              QStringLiteral("Enable code completion help."),
                              [this] { m_prefs.AutoCompletion = !m_prefs.AutoCompletion; });
  complete->setCheckable(true);
  complete->setChecked(m_prefs.AutoCompletion);
  column->addWidget(bar);

  auto* nameRow = new QHBoxLayout();
  nameRow->setContentsMargins(6, 0, 6, 0);
  m_name = new QLineEdit(m_scripts.NameOf(index), this);
  nameRow->addWidget(platform::PlainLabel(QStringLiteral("&Name:"), m_name));
  nameRow->addWidget(m_name, 1);
  column->addLayout(nameRow);
  column->addWidget(m_editor, 1);
  column->addWidget(m_search);

  m_editor->SetTheText(Script().s_text);
  connect(m_editor, &TEditor::TextEdited, this, &TScriptForm::TextEdited);
  connect(m_editor, &TEditor::ResourceRequested, this, &TScriptForm::ResourceRequested);
  connect(m_name, &QLineEdit::textEdited, this, &TScriptForm::Rename);
  m_commands = new QTimer(this);
  connect(m_commands, &QTimer::timeout, this, &TScriptForm::UpdateCommands);
  m_commands->start(kCommandsMs);
  UpdateCommands();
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

void TScriptForm::UpdateCommands() {
  const CEditorModel& model = m_editor->Model();
  const auto enable = [this](const char* name, bool on) {
    findChild<QAction*>(QLatin1String(name))->setEnabled(on);
  };
  enable("Undo", model.CanUndo());
  enable("Redo", model.CanRedo());
  enable("Cut", model.ClipboardCanCut());
  enable("Copy", model.ClipboardCanCut());
  enable("Paste", model.ClipboardCanPaste());
}

void TScriptForm::CloseKeepingChanges() {
  m_closing.CloseKeepingChanges(this);
}

void TScriptForm::closeEvent(QCloseEvent* event) {
  const QString question =
      QStringLiteral("Save the changes to ") + m_scripts.NameOf(m_index) + QLatin1Char('?');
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
  if (isVisible() && !frame->isMaximized() && !frame->isMinimized()) {
    m_prefs.ScriptWidth = width();
    m_prefs.ScriptHeight = height();
  }
}

void TScriptForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F && event->modifiers() == Qt::ControlModifier) {
    m_search->Open();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace script
