/*
 * Edits the game information record in two windows: TGameInfoOptionsDialog copies the help
 * window's options from CGameInformation into its widgets and writes them all back only on OK, and
 * THelpForm shows the record's RTF page in a QTextEdit. Reload parses m_info.rtf into a new
 * document, keeps its bytes and colour as the point to return to, and clears m_changed. From then
 * on Edited writes each real edit back into the record as RTF. LoadFile, ChooseBackground and
 * ShowOptions change the record directly and set m_changed themselves. m_loading keeps document
 * changes made by Reload and by the undo of a refused edit from counting as edits.
 */
#include "model/ui/GameInfo_Form.h"

#include "model/GameInfo_Class.h"
#include "model/Support_Rtf.h"
#include "platform/Platform_Ui.h"
#include "platform/Support_FileName.h"
#include "platform/Support_TextFile.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>
#include <QTimer>
#include <QVBoxLayout>

#include <limits>

namespace model {

namespace {

using platform::Ui;

// Shared by the load and save pickers; the first entry is the one shown at first.
const QString kRtfFilter = QStringLiteral("Rich Text Files (*.rtf);;All Files (*)");

// The upper end is the largest 32-bit value, so any stored position or size fits; the lower end is
// -1 for left and top and 0 for width and height.
QSpinBox* PositionBox(QWidget* parent, int minimum) {
  auto* box = new QSpinBox(parent);
  box->setRange(minimum, std::numeric_limits<std::int32_t>::max());
  return box;
}

}  // namespace

TGameInfoOptionsDialog::TGameInfoOptionsDialog(CGameInformation& info, QWidget* parent)
    : QDialog(parent), m_info(info) {
  setWindowTitle(QStringLiteral("Game Information Options"));
  auto* column = new QVBoxLayout(this);
  m_separate = new QCheckBox(QStringLiteral("&Show help in a separate window"), this);
  column->addWidget(m_separate);
  m_window = new QGroupBox(this);
  auto* form = new QFormLayout(m_window);
  m_caption = new QLineEdit(m_window);
  form->addRow(platform::PlainLabel(QStringLiteral("&Window Caption:"), m_caption), m_caption);
  auto* position = new QGroupBox(QStringLiteral(" Position "), m_window);
  auto* grid = new QGridLayout(position);
  // -1 for left or top centres the window on the screen.
  m_left = PositionBox(position, -1);
  m_top = PositionBox(position, -1);
  m_width = PositionBox(position, 0);
  m_height = PositionBox(position, 0);
  grid->addWidget(platform::PlainLabel(QStringLiteral("&Left:"), m_left), 0, 0);
  grid->addWidget(m_left, 0, 1);
  grid->addWidget(platform::PlainLabel(QStringLiteral("&Top:"), m_top), 1, 0);
  grid->addWidget(m_top, 1, 1);
  grid->addWidget(platform::PlainLabel(QStringLiteral("W&idth:"), m_width), 0, 2);
  grid->addWidget(m_width, 0, 3);
  grid->addWidget(platform::PlainLabel(QStringLiteral("&Height:"), m_height), 1, 2);
  grid->addWidget(m_height, 1, 3);
  form->addRow(position);
  m_border = new QCheckBox(QStringLiteral("Show the window &border and caption"), m_window);
  m_sizeable = new QCheckBox(QStringLiteral("&Allow the player to resize the window"), m_window);
  m_onTop = new QCheckBox(QStringLiteral("Sta&y always on top"), m_window);
  m_pause = new QCheckBox(QStringLiteral("St&op the game while showing help"), m_window);
  for (QCheckBox* box : {m_border, m_sizeable, m_onTop, m_pause}) {
    form->addRow(box);
  }
  column->addWidget(m_window);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  column->addWidget(buttons);

  // The box is the inverse of inGameWindow: checked means the page gets its own window.
  m_separate->setChecked(!info.inGameWindow);
  m_caption->setText(info.caption);
  m_left->setValue(info.left);
  m_top->setValue(info.top);
  m_width->setValue(info.width);
  m_height->setValue(info.height);
  m_border->setChecked(info.showBorder);
  m_sizeable->setChecked(info.sizeable);
  m_onTop->setChecked(info.stayOnTop);
  m_pause->setChecked(info.pauseGame);
  // Connected only after the values are set, so the explicit call below sets the starting enabled
  // state from the stored flag.
  connect(m_separate, &QCheckBox::toggled, this, &TGameInfoOptionsDialog::UpdateEnabled);
  UpdateEnabled();
}

// A disabled group still keeps its values, and OK stores them.
void TGameInfoOptionsDialog::UpdateEnabled() {
  m_window->setEnabled(m_separate->isChecked());
}

// Every field is written back whether or not it differs, and MarkChanged is always called, so OK
// without any edit still marks the section changed.
void TGameInfoOptionsDialog::accept() {
  m_info.inGameWindow = !m_separate->isChecked();
  m_info.caption = m_caption->text();
  m_info.left = m_left->value();
  m_info.top = m_top->value();
  m_info.width = m_width->value();
  m_info.height = m_height->value();
  m_info.showBorder = m_border->isChecked();
  m_info.sizeable = m_sizeable->isChecked();
  m_info.stayOnTop = m_onTop->isChecked();
  m_info.pauseGame = m_pause->isChecked();
  m_info.MarkChanged();
  QDialog::accept();
}

THelpForm::THelpForm(CGameInformation& info, QWidget* parent) : QWidget(parent), m_info(info) {
  setWindowTitle(QStringLiteral("Game Information"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  m_text = new QTextEdit(this);
  m_text->setAcceptRichText(true);
  column->addWidget(m_text, 1);
  auto* ok = new QPushButton(QStringLiteral("&OK"), this);
  connect(ok, &QPushButton::clicked, this, &THelpForm::CloseKeepingChanges);
  auto* bottom = new QHBoxLayout();
  bottom->setContentsMargins(6, 0, 6, 6);
  bottom->addStretch(1);
  bottom->addWidget(ok);
  column->addLayout(bottom);
  BuildCommands();
  Reload();
}

// With an average character width of 7 and a line height of 16, the form asks for at least 630 by
// 480.
QSize THelpForm::sizeHint() const {
  // Room for a page of some 90 characters by 30 lines.
  const QFontMetrics metrics(m_text->font());
  return QWidget::sizeHint().expandedTo(
      QSize(90 * metrics.averageCharWidth(), 30 * metrics.height()));
}

void THelpForm::BuildCommands() {
  auto* bar = new QMenuBar(this);
  // Relies on layout() being the QVBoxLayout made in the constructor, so this must run after that
  // layout exists.
  static_cast<QVBoxLayout*>(layout())->setMenuBar(bar);
  // An empty key sequence, as {}, gives the action no shortcut; each action gets an object name as
  // well as its caption.
  const auto item = [this](QMenu* menu, const char* name, const QString& caption,
                           const QKeySequence& keys, const std::function<void()>& run) {
    QAction* action = menu->addAction(caption, this, run);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(keys);
    return action;
  };
  QMenu* file = bar->addMenu(QStringLiteral("&File"));
  item(file, "Load", QStringLiteral("&Load from a file..."), {}, [this] { LoadFile(); });
  item(file, "Save", QStringLiteral("&Save to a file..."), {}, [this] { SaveFile(); });
  file->addSeparator();
  item(file, "Options", QStringLiteral("Game Information &Options..."), {},
       [this] { ShowOptions(); });
  file->addSeparator();
  item(file, "OK", QStringLiteral("&Close saving changes"), {}, [this] { CloseKeepingChanges(); });
  QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
  item(edit, "Undo", QStringLiteral("&Undo"), QKeySequence::Undo, [this] { m_text->undo(); });
  item(edit, "Redo", QStringLiteral("&Redo"), QKeySequence::Redo, [this] { m_text->redo(); });
  edit->addSeparator();
  item(edit, "Cut", QStringLiteral("Cu&t"), QKeySequence::Cut, [this] { m_text->cut(); });
  item(edit, "Copy", QStringLiteral("&Copy"), QKeySequence::Copy, [this] { m_text->copy(); });
  item(edit, "Paste", QStringLiteral("&Paste"), QKeySequence::Paste, [this] { m_text->paste(); });
  QMenu* format = bar->addMenu(QStringLiteral("F&ormat"));
  item(format, "Font", QStringLiteral("&Font..."), {}, [this] { ChooseFont(); });
  // Turns a change of one format into a command: only the properties the change sets are merged,
  // so the rest of the text's formatting stays.
  const auto character = [this](const std::function<void(QTextCharFormat&)>& change) {
    return [this, change] {
      QTextCharFormat format = m_text->currentCharFormat();
      change(format);
      m_text->mergeCurrentCharFormat(format);
    };
  };
  item(format, "Bold", QStringLiteral("&Bold"), QKeySequence::Bold,
       character([](QTextCharFormat& f) {
         // Any weight from DemiBold up counts as bold, so DemiBold text becomes Normal and
         // anything lighter becomes Bold.
         f.setFontWeight(f.fontWeight() >= QFont::DemiBold ? QFont::Normal : QFont::Bold);
       }));
  item(format, "Italic", QStringLiteral("&Italic"), QKeySequence::Italic,
       character([](QTextCharFormat& f) { f.setFontItalic(!f.fontItalic()); }));
  item(format, "Underline", QStringLiteral("&Underline"), QKeySequence::Underline,
       character([](QTextCharFormat& f) { f.setFontUnderline(!f.fontUnderline()); }));
  item(format, "TextColour", QStringLiteral("Text &Colour..."), {}, [this] { ChooseTextColour(); });
  format->addSeparator();
  item(format, "Left", QStringLiteral("Align &Left"), {},
       [this] { m_text->setAlignment(Qt::AlignLeft); });
  item(format, "Centre", QStringLiteral("C&entre"), {},
       [this] { m_text->setAlignment(Qt::AlignHCenter); });
  item(format, "Right", QStringLiteral("Align &Right"), {},
       [this] { m_text->setAlignment(Qt::AlignRight); });
  item(format, "Bullets", QStringLiteral("Bu&llets"), {}, [this] { ToggleBullets(); });
  format->addSeparator();
  item(format, "Background", QStringLiteral("Bac&kground Colour..."), {},
       [this] { ChooseBackground(); });
}

// Discards the current page in the editor; m_loading stays set until the end, so no step here
// reaches the record through Edited.
void THelpForm::Reload() {
  m_loading = true;
  RRtfDocument read = ReadRtf(m_info.rtf);
  // The editor deletes the document it made itself; those given to it are the form's to free.
  QTextDocument* old = m_text->document();
  // Ownership is checked before the new document is handed over; the old one is deleted only after
  // setDocument, once the editor no longer uses it.
  const bool ours = old != nullptr && old->parent() == m_text;
  read.document->setParent(m_text);
  m_text->setDocument(read.document.release());
  if (ours) {
    delete old;
  }
  // Connected anew for each document, since each Reload installs a new one.
  connect(m_text->document(), &QTextDocument::contentsChanged, this, &THelpForm::Edited);
  m_lost = read.lost;
  // These kept values are what closing with No restores, and m_changed is cleared, so a fresh page
  // counts as unchanged.
  m_keptRtf = m_info.rtf;
  m_keptColour = m_info.backgroundColor;
  m_changed = false;
  ShowColour();
  m_loading = false;
}

void THelpForm::ShowColour() {
  // Text without a colour of its own is black on the page, as in the game, whatever the
  // desktop's palette.
  QPalette page = m_text->palette();
  // The stored colour is resolved against this window's palette, because a stored value may depend
  // on it.
  page.setColor(QPalette::Base, platform::ResolveColor(m_info.backgroundColor, palette()));
  page.setColor(QPalette::Text, Qt::black);
  m_text->setPalette(page);
}

// Rewrites the whole record page from the editor on every edit, so the record always matches what
// is shown.
void THelpForm::Edited() {
  if (m_loading) {
    return;
  }
  if (!m_lost.isEmpty()) {
    const bool go = Ui::Current().AskOkCancel(
        QStringLiteral("This page holds content the editor cannot show (") +
        m_lost.join(QStringLiteral(", ")) +
        QStringLiteral("). Editing the page removes it. Edit the page anyway?"));
    if (!go) {
      // Undone once the edit is complete: the document is still inside it here.
      m_loading = true;
      // A zero timeout runs the undo after the current edit has returned to the event loop;
      // m_loading stays set until then, so the undo's own change is ignored, and m_lost stays, so
      // the next edit asks again.
      QTimer::singleShot(0, this, [this] {
        m_text->document()->undo();
        m_loading = false;
      });
      return;
    }
    // Once the user agrees, the question is not asked again for this page.
    m_lost.clear();
  }
  m_info.rtf = WriteRtf(*m_text->document());
  m_info.MarkChanged();
  m_changed = true;
}

// A cancelled picker, an empty name or an unreadable file returns before the record is touched.
void THelpForm::LoadFile() {
  const std::optional<QString> chosen = Ui::Current().OpenFileName(
      QStringLiteral("File to load information from"), kRtfFilter, QString());
  if (!chosen || chosen->isEmpty()) {
    return;
  }
  const std::optional<QByteArray> bytes = platform::ReadUserFile(*chosen);
  if (!bytes) {
    return;
  }
  // Saved first because Reload replaces the kept bytes and colour with the newly loaded page.
  const QByteArray keptRtf = m_keptRtf;
  const platform::TColor keptColour = m_keptColour;
  // Only files starting with "{\rtf" are taken as RTF; anything else, such as a plain text file,
  // is decoded as text and turned into a one-page RTF document.
  if (bytes->startsWith("{\\rtf")) {
    // A page that reads as RTF keeps its bytes; the editor shows what it can of it.
    m_info.rtf = *bytes;
  } else {
    QTextDocument plain;
    plain.setPlainText(platform::DecodeTextFile(*bytes));
    m_info.rtf = WriteRtf(plain);
  }
  m_info.MarkChanged();
  Reload();
  // What No gives back is still the page of when the window was shown.
  m_keptRtf = keptRtf;
  m_keptColour = keptColour;
  // Set after Reload cleared it, so closing still asks about the loaded page.
  m_changed = true;
}

// Writes the record's bytes, not the editor's document, so a page that was never edited is saved
// with its original bytes.
void THelpForm::SaveFile() {
  const std::optional<QString> chosen = Ui::Current().SaveFileName(
      QStringLiteral("File to write information to"), kRtfFilter, QString());
  if (!chosen || chosen->isEmpty()) {
    return;
  }
  QString fileName = *chosen;
  // The extension is looked for only in the file-name part, so "dir.v1/help" becomes
  // "dir.v1/help.rtf".
  if (platform::ExtractFileExt(platform::ExtractFileName(fileName)).isEmpty()) {
    fileName += QStringLiteral(".rtf");
  }
  if (!platform::WriteWholeFile(fileName, m_info.rtf)) {
    Ui::Current().Message(QStringLiteral("Failed to save the game information."),
                          Ui::MessageKind::Error);
  }
}

void THelpForm::ChooseFont() {
  bool ok = false;
  const QFont font = QFontDialog::getFont(&ok, m_text->currentFont(), this);
  if (ok) {
    QTextCharFormat format;
    format.setFont(font);
    m_text->mergeCurrentCharFormat(format);
  }
}

void THelpForm::ChooseTextColour() {
  const QColor colour = QColorDialog::getColor(m_text->textColor(), this);
  if (colour.isValid()) {
    m_text->setTextColor(colour);
  }
}

// The page colour lives in the record, not in the document, so this path sets m_changed itself
// instead of relying on Edited.
void THelpForm::ChooseBackground() {
  const QColor colour =
      QColorDialog::getColor(platform::ResolveColor(m_info.backgroundColor, palette()), this);
  if (!colour.isValid()) {
    return;
  }
  m_info.backgroundColor = platform::TColor::FromQColor(colour);
  m_info.MarkChanged();
  m_changed = true;
  ShowColour();
}

// Inside a list, the block leaves it and its indent is set to 0 so it sits at the left margin;
// outside one, a disc list is started at the cursor.
void THelpForm::ToggleBullets() {
  QTextCursor cursor = m_text->textCursor();
  if (QTextList* list = cursor.currentList()) {
    QTextBlockFormat block = cursor.blockFormat();
    list->remove(cursor.block());
    block.setIndent(0);
    cursor.setBlockFormat(block);
  } else {
    cursor.createList(QTextListFormat::ListDisc);
  }
}

// The dialog writes into the record itself on OK, so only m_changed is left to set here.
void THelpForm::ShowOptions() {
  TGameInfoOptionsDialog options(m_info, this);
  if (options.exec() == QDialog::Accepted) {
    m_changed = true;
  }
}

void THelpForm::CloseKeepingChanges() {
  m_closing.CloseKeepingChanges(this);
}

void THelpForm::closeEvent(QCloseEvent* event) {
  // Passes whether this window changed the record, together with a callback that puts back the
  // page and colour kept by the last Reload.
  if (!m_closing.MayClose(m_changed && m_info.Changed(),
                          QStringLiteral("Save changes in game information?"), [this] {
                            m_info.rtf = m_keptRtf;
                            m_info.backgroundColor = m_keptColour;
                          })) {
    event->ignore();
    return;
  }
  event->accept();
}

}  // namespace model
