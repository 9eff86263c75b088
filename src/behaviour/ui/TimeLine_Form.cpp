/*
 * Builds the time line properties window and keeps it in step with a CTimeLineEditor, which does
 * the actual editing. Every moment command, from a button or from the context menu, goes through
 * Run, which calls the editor and then FillMoments. FillMoments copies the editor's moment texts
 * and selection into the list, enables the buttons and refills the action list. The m_filling flag
 * is set only inside FillMoments, so the list's own selection signal cannot feed back into the
 * editor while the list is being refilled. Closing asks through m_closing and, when the changes
 * are dropped, puts the editor back.
 */
#include "behaviour/ui/TimeLine_Form.h"

#include "behaviour/Action_Library.h"
#include "behaviour/ui/Action_List.h"
#include "behaviour/ui/Action_Palette.h"
#include "model/Project.h"
#include "platform/Platform_Preferences.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace behaviour {

TTimeLineForm::TTimeLineForm(model::CProject& project, int index, platform::Preferences& prefs,
                             QWidget* parent)
    : QWidget(parent),
      m_project(project),
      m_editor(std::make_unique<CTimeLineEditor>(project, index)) {
  setObjectName(QStringLiteral("TimeLineForm"));
  auto* row = new QHBoxLayout(this);
  // MakeMoments must run first because it creates m_name, m_moments, m_change and m_clear, which
  // the later lines and FillMoments use.
  row->addWidget(MakeMoments());
  auto* actions = new QVBoxLayout;
  actions->addWidget(platform::PlainLabel(QStringLiteral("Actions:")));
  m_actions = new TActionListView(project, m_editor->Actions(), TActionListView::EKind::TimeLine);
  m_actions->setObjectName(QStringLiteral("ActionList"));
  // The list is at least about 36 average characters wide, so action lines stay readable.
  m_actions->setMinimumWidth(fontMetrics().averageCharWidth() * 36);
  actions->addWidget(m_actions, 1);
  row->addLayout(actions, 1);
  m_palette = new TActionPalette(ActionLibraries(), prefs.Advanced);
  m_palette->setObjectName(QStringLiteral("ActionPalette"));
  row->addWidget(m_palette);
  // A click on a palette action goes straight to the action list, without passing through this
  // window.
  connect(m_palette, &TActionPalette::ActionClicked, m_actions, &TActionListView::AddFromPalette);
  m_name->setText(m_editor->Name());
  setWindowTitle(m_editor->Title());
  // Called last, once m_actions exists, because FillMoments ends by refilling the action list.
  FillMoments();
}

TTimeLineForm::~TTimeLineForm() = default;

QPushButton* TTimeLineForm::AddButton(const QString& caption, const char* name,
                                      void (CTimeLineEditor::*command)()) {
  auto* button = new QPushButton(caption);
  button->setObjectName(QString::fromLatin1(name));
  // The pointer to member is captured by value, so each button keeps its own command, and Run
  // refreshes the list after it.
  connect(button, &QPushButton::clicked, this, [this, command] { Run(command); });
  return button;
}

QWidget* TTimeLineForm::MakeMoments() {
  auto* panel = new QWidget;
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 0, 0, 0);

  m_name = new QLineEdit;
  m_name->setObjectName(QStringLiteral("NameEdit"));
  m_name->setToolTip(QStringLiteral("The name of the time line"));
  // textEdited fires only for the user's typing, not for setText, so the setText calls in the
  // constructor and in the restore step do not rename the time line again.
  connect(m_name, &QLineEdit::textEdited, this, [this](const QString& name) {
    m_editor->Rename(name);
    setWindowTitle(m_editor->Title());
  });
  column->addLayout(platform::NameRow(m_name));

  m_moments = new QListWidget;
  m_moments->setObjectName(QStringLiteral("MomentList"));
  m_moments->setContextMenuPolicy(Qt::CustomContextMenu);
  m_moments->setMinimumWidth(fontMetrics().averageCharWidth() * 22);
  // While FillMoments clears and reselects rows, this signal fires for rows it set itself.
  // m_filling drops those; otherwise SelectMoment would call FillMoments again from inside
  // FillMoments.
  connect(m_moments, &QListWidget::currentRowChanged, this, [this](int line) {
    if (!m_filling) {
      m_editor->SelectMoment(line);
      FillMoments();
    }
  });
  connect(m_moments, &QListWidget::customContextMenuRequested, this, &TTimeLineForm::MomentsMenu);
  column->addWidget(platform::PlainLabel(QStringLiteral("Moments:"), m_moments));
  column->addWidget(m_moments, 1);

  // Two buttons per row, in four rows.
  auto* buttons = new QGridLayout;
  // Change and Clear are kept in members so that FillMoments can enable them; the other buttons
  // are placed and not kept.
  m_change = AddButton(QStringLiteral("&Change"), "ChangeBtn", &CTimeLineEditor::ChangeMoment);
  m_clear = AddButton(QStringLiteral("C&lear"), "ClearBtn", &CTimeLineEditor::ClearMoments);
  buttons->addWidget(AddButton(QStringLiteral("&Add"), "AddBtn", &CTimeLineEditor::AddMoment), 0,
                     0);
  buttons->addWidget(m_change, 0, 1);
  buttons->addWidget(
      AddButton(QStringLiteral("&Delete"), "DeleteBtn", &CTimeLineEditor::DeleteMoments), 1, 0);
  buttons->addWidget(
      AddButton(QStringLiteral("D&uplicate"), "DuplicateBtn", &CTimeLineEditor::DuplicateMoments),
      1, 1);
  buttons->addWidget(
      AddButton(QStringLiteral("&Shift"), "ShiftBtn", &CTimeLineEditor::ShiftMoments), 2, 0);
  buttons->addWidget(
      AddButton(QStringLiteral("&Merge"), "MergeBtn", &CTimeLineEditor::MergeMoments), 2, 1);
  buttons->addWidget(m_clear, 3, 0);
  buttons->addWidget(
      AddButton(QStringLiteral("S&pread"), "SpreadBtn", &CTimeLineEditor::SpreadMoments), 3, 1);
  column->addLayout(buttons);
  // The window's own commands stand apart from those on the moments.
  column->addSpacing(fontMetrics().height() / 2);

  auto* information = new QPushButton(QStringLiteral("Show &Information"));
  information->setObjectName(QStringLiteral("ShowInformationBtn"));
  connect(information, &QPushButton::clicked, this,
          [this] { emit InformationRequested(m_editor->Index()); });
  column->addWidget(information);
  auto* ok = new QPushButton(QStringLiteral("&OK"));
  ok->setObjectName(QStringLiteral("OKBtn"));
  connect(ok, &QPushButton::clicked, this, &TTimeLineForm::CloseKeepingChanges);
  column->addWidget(ok);
  return panel;
}

void TTimeLineForm::Run(void (CTimeLineEditor::*command)()) {
  ((*m_editor).*command)();
  FillMoments();
}

void TTimeLineForm::FillMoments() {
  m_filling = true;
  const QStringList texts = m_editor->MomentTexts();
  // The list is rebuilt only when a text or the count differs, so a change of selection alone does
  // not clear the list and lose its scroll position. Example: three moments with unchanged texts
  // and a new selection skip the clear and only move the current row.
  bool same = m_moments->count() == texts.size();
  for (int i = 0; same && i < texts.size(); ++i) {
    same = m_moments->item(i)->text() == texts[i];
  }
  if (!same) {
    m_moments->clear();
    m_moments->addItems(texts);
  }
  // A SelectedMoment of -1 leaves no current row, and Change is then disabled.
  m_moments->setCurrentRow(m_editor->SelectedMoment());
  m_filling = false;
  m_change->setEnabled(m_editor->SelectedMoment() >= 0);
  // Clear needs at least one moment, whatever the selection.
  m_clear->setEnabled(!texts.isEmpty());
  m_actions->Refill();
}

void TTimeLineForm::FillMomentsMenu(QMenu& menu) {
  const bool selected = m_editor->SelectedMoment() >= 0;
  // Each item runs through Run, like the buttons, so the list refreshes afterwards.
  menu.addAction(QStringLiteral("Add Moment"), this, [this] { Run(&CTimeLineEditor::AddMoment); });
  menu.addAction(QStringLiteral("Change Moment"), this,
                 [this] { Run(&CTimeLineEditor::ChangeMoment); })
      ->setEnabled(selected);
  menu.addAction(QStringLiteral("Delete Moment"), this,
                 [this] { Run(&CTimeLineEditor::DeleteMoments); })
      ->setEnabled(selected);
}

void TTimeLineForm::MomentsMenu(QPoint at) {
  const QModelIndex under = m_moments->indexAt(at);
  // A right click selects the moment under the cursor, or no moment on empty space, before the
  // menu is filled. Change and Delete are then enabled for what was clicked.
  m_editor->SelectMoment(under.isValid() ? under.row() : -1);
  FillMoments();
  QMenu menu;
  FillMomentsMenu(menu);
  menu.exec(m_moments->viewport()->mapToGlobal(at));
}

void TTimeLineForm::CloseKeepingChanges() {
  m_closing.CloseKeepingChanges(this);
}

void TTimeLineForm::closeEvent(QCloseEvent* event) {
  const QString question =
      QStringLiteral("Save the changes to ") + m_editor->Name() + QLatin1Char('?');
  // The editor's changes count only when the project's time lines also report a change. The
  // lambda, when MayClose calls it, puts the editor back and then resets the name field, the title
  // and the moment list to match.
  if (!m_closing.MayClose(m_editor->IsChanged() && m_project.timelines.Changed(), question, [this] {
        m_editor->Restore();
        m_name->setText(m_editor->Name());
        // The title tells the tree that the name went back.
        setWindowTitle(m_editor->Title());
        FillMoments();
      })) {
    // Ignoring the event keeps the window open with its edits.
    event->ignore();
    return;
  }
  event->accept();
}

}  // namespace behaviour
