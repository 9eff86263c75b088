/*
 * Hosts one code text in a modal dialog that stacks a tool bar, an optional "Applies to" row, the
 * editor and a hidden search panel. The constructor loads the text and keeps the editor's
 * rendering of it, with the starting target, as the baseline that HasChanges compares against. The
 * radio buttons and the object chooser only set m_who and call ShowWho, which redraws the whole
 * row from m_who. Closing without OK goes through reject, which asks before dropping changes, and
 * the window size is kept in the preferences between openings.
 */
#include "script/ui/Code_Form.h"

#include "model/Project.h"
#include "model/Resource_Tree.h"
#include "model/ui/Resource_Menu.h"
#include "platform/Platform_Preferences.h"
#include "platform/Platform_Ui.h"
#include "platform/ui/Platform_Widgets.h"
#include "script/ui/Code_Editor.h"
#include "script/ui/Code_Tools.h"
#include "script/ui/Search_Panel.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace script {

namespace {

// Targets held in m_who: -1 for self, -2 for other, and any value from 0 up is an object's index.
constexpr int kSelf = -1;
constexpr int kOther = -2;

}  // namespace

TCodeForm::TCodeForm(model::CProject& project, platform::Preferences& prefs, const QString& text,
                     const ROptions& options, QWidget* parent)
    : QDialog(parent),
      m_project(project),
      m_prefs(prefs),
      m_originalWho(options.who),
      m_who(options.who) {
  setWindowTitle(options.caption);
  setModal(true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  m_editor = new TEditor(prefs, &project, options.code, this);
  m_search = new TSearchPanel(*m_editor, prefs, this);
  m_search->hide();
  column->addWidget(BuildCodeToolBar(
      *this, *m_editor, *m_search, prefs,
      {[this] { accept(); }, [name = options.printName] { return name; }, options.code, true}));
  if (options.appliesTo) {
    auto* group = new QGroupBox(QStringLiteral("Applies to"), this);
    auto* row = new QHBoxLayout(group);
    m_self = new QRadioButton(QStringLiteral("&Self"), group);
    m_other = new QRadioButton(QStringLiteral("&Other"), group);
    m_object = new QRadioButton(QStringLiteral("O&bject:"), group);
    m_chooser = new QPushButton(group);
    m_chooser->setObjectName(QStringLiteral("ObjectChooser"));
    for (QWidget* part : std::initializer_list<QWidget*>{m_self, m_other, m_object, m_chooser}) {
      row->addWidget(part);
    }
    row->addStretch(1);
    connect(m_self, &QRadioButton::clicked, this, [this] {
      m_who = kSelf;
      ShowWho();
    });
    connect(m_other, &QRadioButton::clicked, this, [this] {
      m_who = kOther;
      ShowWho();
    });
    // A negative choice from the menu leaves m_who unchanged and ShowWho resets the radios. With
    // m_who at -1, clicking Object and dismissing the menu puts the check back on Self.
    const auto choose = [this] {
      const int chosen = model::ChooseFromMenu(m_project.tree, model::kKindObjects);
      if (chosen >= 0) {
        m_who = chosen;
      }
      ShowWho();
    };
    connect(m_object, &QRadioButton::clicked, this, choose);
    connect(m_chooser, &QPushButton::clicked, this, choose);
    column->addWidget(group);
    ShowWho();
  }
  column->addWidget(m_editor, 1);
  column->addWidget(m_search);
  m_editor->SetTheText(text);
  // Read back through Text() after loading rather than taken from `text`, so anything the editor
  // changes on load does not count as an edit.
  m_original = Text();
  connect(m_editor, &TEditor::ResourceRequested, this, &TCodeForm::ResourceRequested);
  setFocusProxy(m_editor);
}

QString TCodeForm::Text() const {
  // Drops the last two characters of the editor's text; the baseline is read through this same
  // call, so both sides of the comparison match.
  return m_editor->GetTheText().chopped(2);
}

QSize TCodeForm::sizeHint() const {
  return {m_prefs.ScriptWidth, m_prefs.ScriptHeight};
}

void TCodeForm::ShowWho() {
  m_self->setChecked(m_who == kSelf);
  m_other->setChecked(m_who == kOther);
  const bool object = m_who >= 0;
  m_object->setChecked(object);
  m_chooser->setEnabled(object);
  // An index with no existing object shows "<no object>", and so do the self and other targets.
  m_chooser->setText(object && m_project.objects.Exists(m_who) ? m_project.objects.NameOf(m_who)
                                                               : QStringLiteral("<no object>"));
}

bool TCodeForm::HasChanges() const {
  return Text() != m_original || m_who != m_originalWho;
}

void TCodeForm::reject() {
  if (!HasChanges()) {
    QDialog::reject();
    return;
  }
  // Yes keeps the changes by accepting, so exec() returns Accepted; Cancel leaves the window open.
  switch (platform::Ui::Current().AskYesNoCancel(QStringLiteral("Save the changes to the code?"))) {
    case platform::Ui::Answer::Cancel:
      return;
    case platform::Ui::Answer::Yes:
      QDialog::accept();
      return;
    case platform::Ui::Answer::No:
      QDialog::reject();
      return;
  }
}

void TCodeForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    platform::OpenProgramHelp();
    return;
  }
  if (event->key() == Qt::Key_F && event->modifiers() == Qt::ControlModifier) {
    m_search->Open();
    return;
  }
  // Escape belongs to the editor and the search panel, never closing the window unasked.
  if (event->key() == Qt::Key_Escape) {
    return;
  }
  QDialog::keyPressEvent(event);
}

void TCodeForm::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // Only a shown, normal-state size is kept, so a maximized or minimized window does not overwrite
  // the size that sizeHint gives the next code window.
  if (isVisible() && !isMaximized() && !isMinimized()) {
    m_prefs.ScriptWidth = width();
    m_prefs.ScriptHeight = height();
  }
}

}  // namespace script
