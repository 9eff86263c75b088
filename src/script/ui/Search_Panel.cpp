/*
 * Drives a code editor's search and replace from a small panel. The find and replace boxes list
 * the histories kept in the preferences, and the two options are kept there too. Changing the find
 * text or an option hands them at once to the editor model's FindString. Each button first records
 * the texts in the histories through Remember, then calls one search or replace member of the
 * model. It reports a failure in a message and refreshes the editor.
 */
#include "script/ui/Search_Panel.h"

#include "platform/Platform_Preferences.h"
#include "platform/Platform_Ui.h"
#include "platform/ui/Platform_Widgets.h"
#include "script/ui/Code_Editor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace script {

namespace {

void Say(const char* text) {
  // Each failure message is a fixed literal, turned into a QString as Latin-1.
  platform::Ui::Current().Message(QString::fromLatin1(text));
}

}  // namespace

TSearchPanel::TSearchPanel(TEditor& editor, platform::Preferences& prefs, QWidget* parent)
    : QWidget(parent), m_editor(editor), m_prefs(prefs) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(4, 4, 4, 4);
  m_find = new QComboBox(this);
  m_find->setObjectName(QStringLiteral("FindText"));
  m_replace = new QComboBox(this);
  m_replace->setObjectName(QStringLiteral("ReplaceText"));
  for (QComboBox* box : {m_find, m_replace}) {
    box->setEditable(true);
    // Typing a text and pressing Enter adds nothing to the list; entries come only from the
    // preferences, through FillHistories.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Keeps each box at least 12 characters wide however much the grid shrinks.
    box->setMinimumContentsLength(12);
  }
  FillHistories();
  // The find box starts with the editor's current find text. FindChanged is connected only at the
  // end, so this sets nothing in the model.
  m_find->setCurrentText(m_editor.Model().FindText());
  grid->addWidget(platform::PlainLabel(QStringLiteral("&Find:"), m_find), 0, 0);
  grid->addWidget(m_find, 0, 1);
  grid->addWidget(platform::PlainLabel(QStringLiteral("&Replace:"), m_replace), 1, 0);
  grid->addWidget(m_replace, 1, 1);

  // Makes a button in the grid that runs `run`; autoDefault is off so that Enter in a box presses
  // no button.
  const auto button = [this, grid](const char* name, const QString& caption, int row, int col,
                                   const std::function<void()>& run) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, run);
    grid->addWidget(b, row, col);
  };
  // Returns the handler of one search button: `search` is the model member to call, and `failure`
  // is the message shown when it returns false. The editor is refreshed either way.
  const auto find = [this](bool (CEditorModel::*search)(), const char* failure) {
    return [this, search, failure] {
      Remember(false);
      if (!(m_editor.Model().*search)()) {
        Say(failure);
      }
      m_editor.Refresh();
    };
  };
  // The same for replacing, which also records the replace text and passes the replace box's
  // current text to `change`.
  const auto replace = [this](bool (CEditorModel::*change)(const QString&), const char* failure) {
    return [this, change, failure] {
      Remember(true);
      if (!(m_editor.Model().*change)(m_replace->currentText())) {
        Say(failure);
      }
      m_editor.Refresh();
    };
  };
  // Row 0 holds the find buttons and row 1 the replace buttons, in columns 2 to 5; Replace All
  // sits in row 2, column 4.
  button("FindFirst", QStringLiteral("First"), 0, 2,
         find(&CEditorModel::FindFirst, "Search string cannot be found."));
  button("FindLast", QStringLiteral("Last"), 0, 3,
         find(&CEditorModel::FindLast, "Search string cannot be found."));
  button("FindNext", QStringLiteral("Next"), 0, 4,
         find(&CEditorModel::FindNext, "No more occurrences can be found."));
  button("FindPrevious", QStringLiteral("Previous"), 0, 5,
         find(&CEditorModel::FindPrevious, "No more occurrences can be found."));
  button("ReplaceFirst", QStringLiteral("First"), 1, 2,
         replace(&CEditorModel::ReplaceFirst, "No occurrences can be replaced."));
  button("ReplaceLast", QStringLiteral("Last"), 1, 3,
         replace(&CEditorModel::ReplaceLast, "No occurrences can be replaced."));
  button("ReplaceNext", QStringLiteral("Next"), 1, 4,
         replace(&CEditorModel::ReplaceNext, "No next occurrence can be replaced."));
  button("ReplacePrevious", QStringLiteral("Previous"), 1, 5,
         replace(&CEditorModel::ReplacePrevious, "No previous occurrence can be replaced."));
  button("ReplaceAll", QStringLiteral("Replace All"), 2, 4,
         replace(&CEditorModel::ReplaceAll, "No occurrences can be replaced."));

  m_case = new QCheckBox(QStringLiteral("Case sensitive"), this);
  m_case->setChecked(m_prefs.FindCase);
  m_whole = new QCheckBox(QStringLiteral("Whole word only"), this);
  m_whole->setChecked(m_prefs.FindWhole);
  auto* options = new QHBoxLayout();
  options->addWidget(m_case);
  options->addWidget(m_whole);
  options->addStretch(1);
  // The options span columns 1 to 3 of row 2, beside Replace All.
  grid->addLayout(options, 2, 1, 1, 3);
  // Connected after the boxes and checks are set, so building the panel runs no search.
  connect(m_find, &QComboBox::currentTextChanged, this, &TSearchPanel::FindChanged);
  connect(m_case, &QCheckBox::toggled, this, &TSearchPanel::FindChanged);
  connect(m_whole, &QCheckBox::toggled, this, &TSearchPanel::FindChanged);
}

void TSearchPanel::FillHistories() {
  // clear() would drop the edited texts too, so they are saved here and put back after the lists
  // are refilled.
  const QString find = m_find->currentText();
  const QString replace = m_replace->currentText();
  m_find->clear();
  m_replace->clear();
  for (const QString& text : m_prefs.FindStr) {
    // Empty history entries are skipped.
    if (!text.isEmpty()) {
      m_find->addItem(text);
    }
  }
  for (const QString& text : m_prefs.ReplStr) {
    if (!text.isEmpty()) {
      m_replace->addItem(text);
    }
  }
  m_find->setCurrentText(find);
  m_replace->setCurrentText(replace);
}

void TSearchPanel::Open() {
  show();
  // The parent window is fitted so that the newly shown panel gets room.
  platform::FitToContents(parentWidget());
  m_find->setFocus();
  // Selecting the whole find text lets typing replace it at once.
  m_find->lineEdit()->selectAll();
}

void TSearchPanel::FindChanged() {
  m_prefs.FindCase = m_case->isChecked();
  m_prefs.FindWhole = m_whole->isChecked();
  m_editor.Model().FindString(m_find->currentText(), m_prefs.FindCase, m_prefs.FindWhole);
  m_editor.Refresh();
}

void TSearchPanel::Remember(bool replacing) {
  // Refilling the find box would emit currentTextChanged and run FindChanged again; blocking its
  // signals keeps the history update from doing that. The replace box has no connections to block.
  const QSignalBlocker quiet(m_find);
  m_prefs.AddFindString(m_find->currentText());
  if (replacing) {
    m_prefs.AddReplaceString(m_replace->currentText());
  }
  // Refilled from the preferences so that the text just added appears in the list.
  FillHistories();
}

void TSearchPanel::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    // Escape gives the focus back to the editor's view but leaves the panel shown.
    m_editor.View()->setFocus();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace script
