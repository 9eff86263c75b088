/*
 * Builds and runs the preferences dialog: four tabbed pages of check boxes, spin boxes, program
 * edits, a colour list and a font chooser, all bound to fields of one Preferences object. Each Add
 * helper creates a control and records it with a pointer to the Preferences member it stands for.
 * FillControls and accept then walk the same three lists to load and store values, so the lists
 * must be complete before FillControls runs. Colours go into the preferences as soon as they are
 * chosen, and reject restores them from the copies taken at construction. The font stays in the
 * form's own members until OK. ShowPreferences runs the dialog modally and writes the file only on
 * OK.
 */
#include "shell/ui/Preferences_Form.h"

#include "model/Font_Glyphs.h"

#include "platform/Platform_Ui.h"
#include "platform/ui/Platform_Widgets.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFont>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace shell {

namespace {

using platform::Preferences;
using platform::TColor;

// Every spin box made by AddNumber starts with this range; a caller may widen it afterwards, as
// the recovery interval does to allow 0.
constexpr int kNumberMinimum = 1;
constexpr int kNumberMaximum = 999999;

// One caption per entry of Preferences::CodeColor: list row n shows and changes CodeColor[n], so
// this order follows the array's indices.
const char* const kColorNames[platform::kCodeColorCount] = {
    "Normal Text",    "Keywords",          "Values",       "Comment",
    "Constants",      "Variables",         "Functions",    "Script Names",
    "Resource Names", "Background Colour", "Current Line", "Selection Colour"};

using platform::ColumnLayout;
using platform::PlainLabel;

// A button that shows a colour as its icon. The icon is the button's size less 12 by 10 pixels,
// leaving a margin around the swatch; for example 56x26 gives a 44x16 icon.
QPushButton* ColorShape(const char* name, QSize size) {
  auto* shape = new QPushButton;
  shape->setObjectName(QString::fromLatin1(name));
  shape->setFixedSize(size);
  shape->setIconSize(size - QSize(12, 10));
  return shape;
}

// Fills a pixmap of the icon's size with `color` and sets it as the icon. The button keeps no
// colour of its own, so callers pass the value stored in the preferences each time.
void ShowColor(QPushButton* shape, TColor color) {
  QPixmap pixmap(shape->iconSize());
  pixmap.fill(color.ToQColor());
  shape->setIcon(QIcon(pixmap));
}

// The Ui has no colour chooser; this is one of the two Qt dialogs the window opens itself.
bool ChooseColor(QWidget* parent, TColor& color) {
  // getColor returns an invalid QColor when the dialog is cancelled; then `color` is left
  // untouched. Only a chosen colour is written back through the reference.
  const QColor chosen = QColorDialog::getColor(color.ToQColor(), parent);
  if (!chosen.isValid()) {
    return false;
  }
  color = TColor::FromQColor(chosen);
  return true;
}

}  // namespace

// The remembered code and room colours are what reject puts back. The font name and size are
// copied into members because ChooseFont changes them before OK, and only accept writes them to
// the preferences.
TPreferencesForm::TPreferencesForm(Preferences& prefs, QWidget* parent)
    : QDialog(parent),
      m_prefs(prefs),
      m_rememberedCodeColors(prefs.CodeColor),
      m_rememberedRoomColor(prefs.RoomBackgroundFullColourDefault),
      m_fontName(prefs.FontName),
      m_fontSize(prefs.FontSize) {
  setWindowTitle(QStringLiteral("Preferences"));

  auto* tabs = new QTabWidget;
  // On a small screen the pages scroll rather than push the dialog off it.
  tabs->addTab(platform::ScrolledPage(BuildGeneralPage()), QStringLiteral("&General"));
  tabs->addTab(platform::ScrolledPage(BuildFormsPage()), QStringLiteral("&Forms"));
  tabs->addTab(platform::ScrolledPage(BuildScriptsPage()), QStringLiteral("&Scripts and Code"));
  tabs->addTab(platform::ScrolledPage(BuildEditorsPage()), QStringLiteral("&Editors"));

  // The buttons are connected to this class's accept and reject, which store the controls' values
  // or roll back the colours.
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::accepted, this, &TPreferencesForm::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TPreferencesForm::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs);
  layout->addWidget(buttons);
  // The dialog is held at its layout's size hint and cannot be resized; this is why ShowFont keeps
  // the sample at the dialog's own size.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // This must come after every Build call. It reads m_checks, m_numbers and m_programs, which the
  // Add helpers fill while the pages are built, and it uses the radio, colour and sample pointers
  // those calls set.
  FillControls();
}

// Each AddCheck or AddNumber call also records its control for FillControls and accept. A new
// setting therefore needs only a call here with its Preferences member.
QWidget* TPreferencesForm::BuildGeneralPage() {
  auto* page = new QWidget;
  auto* layout = ColumnLayout(page);
  AddCheck(layout, QStringLiteral("Show &recently edited games in the File menu"),
           "ShowRecentCheck", &Preferences::ShowRecent);
  AddCheck(layout, QStringLiteral("&Load the last opened game on start-up"), "LoadLastCheck",
           &Preferences::LoadLast);
  AddCheck(layout, QStringLiteral("&Keep backup copies of games when saving"), "BackupCheck",
           &Preferences::Backup);
  auto* backups = new QHBoxLayout;
  // Indents the backup count 20 pixels so it sits under the backup check box.
  backups->setContentsMargins(20, 0, 0, 0);
  QSpinBox* maxBackup = AddNumber("MaxBackupValue", &Preferences::MaxBackup);
  backups->addWidget(PlainLabel(QStringLiteral("N&umber of backups:"), maxBackup));
  backups->addWidget(maxBackup);
  backups->addStretch();
  layout->addLayout(backups);
  auto* recovery = new QHBoxLayout;
  QSpinBox* interval = AddNumber("RecoveryIntervalValue", &Preferences::RecoveryInterval);
  // Widens the default 1..999999 range to 0..86400, so that 0 (never) can be entered. The upper
  // limit is one day in seconds.
  interval->setRange(0, 86400);
  interval->setSuffix(QStringLiteral(" s"));
  recovery->addWidget(PlainLabel(
      QStringLiteral("Keep a recovery &copy of unsaved changes every (0: never):"), interval));
  recovery->addWidget(interval);
  recovery->addStretch();
  layout->addLayout(recovery);
  AddCheck(layout, QStringLiteral("Show &progress while loading and saving games"),
           "ShowProgressCheck", &Preferences::ShowProgress);
  AddCheck(layout, QStringLiteral("Look for old &temporary folders on start-up"), "RemoveTempCheck",
           &Preferences::RemoveTemp);
  AddCheck(layout, QStringLiteral("&Hide the program and wait while a game runs"), "HideWaitCheck",
           &Preferences::HideWait);
  AddCheck(layout, QStringLiteral("Show &warning messages"), "WarningCheck", &Preferences::Warning);
  AddCheck(layout, QStringLiteral("Open the trace log after a &debug run"), "DebugTraceCheckBox",
           &Preferences::ShowDebugTrace);
  AddCheck(layout, QStringLiteral("Hide the logo &image under the resource tree"), "NoWebsiteCheck",
           &Preferences::NoWebsite);
  // Passed as inverted because the member is NoNews while the box asks whether to show news.
  // NoNews true shows the box cleared, and a ticked box stores NoNews false.
  AddCheck(layout, QStringLiteral("Show the &news on start-up"), "ShowNewsCheck",
           &Preferences::NoNews, true);
  AddCheck(layout, QStringLiteral("Show the news in the web &browser"), "NewsBrowserCheck",
           &Preferences::NewsBrowser);
  return page;
}

QWidget* TPreferencesForm::BuildFormsPage() {
  auto* page = new QWidget;
  auto* layout = ColumnLayout(page);

  auto* objects = new QGroupBox(QStringLiteral("Object and sprite windows"));
  auto* objectsLayout = ColumnLayout(objects);
  AddCheck(objectsLayout, QStringLiteral("Show &hints for actions"), "ActionHintsCheck",
           &Preferences::ActionHints);
  auto* tabRow = new QHBoxLayout;
  QSpinBox* objectTab = AddNumber("DefaultObjectTab", &Preferences::DefaultObjectTab);
  tabRow->addWidget(PlainLabel(QStringLiteral("Action &tab shown first:"), objectTab));
  tabRow->addWidget(objectTab);
  tabRow->addStretch();
  objectsLayout->addLayout(tabRow);
  AddCheck(objectsLayout, QStringLiteral("Show the origin in sprite &images"), "SpriteOriginCheck",
           &Preferences::SpriteOrigin);
  layout->addWidget(objects);

  auto* rooms = new QGroupBox(QStringLiteral("Room editor"));
  auto* roomsLayout = ColumnLayout(rooms);
  AddCheck(roomsLayout, QStringLiteral("&Remove instances outside the room when closing"),
           "RemoveOutsideCheck", &Preferences::RemoveOutside);
  AddCheck(roomsLayout, QStringLiteral("Re&member the room settings when closing"),
           "RememberRoomSettingsCheck", &Preferences::RememberRoomSettings);
  AddCheck(roomsLayout, QStringLiteral("Show the gri&d by default"), "RoomGridDefault",
           &Preferences::RoomGridOnOffDefault);
  AddCheck(roomsLayout, QStringLiteral("Show the mi&nimap"), "roomeditorminimap",
           &Preferences::RoomMinimap);
  auto* fillRow = new QHBoxLayout;
  // AddCheck takes any box layout, so this check box shares a row with the colour button.
  AddCheck(fillRow, QStringLiteral("Fi&ll rooms without a background colour with:"),
           "FillRoomWithBackground", &Preferences::FillRoomWithBackground);
  m_roomColorShape = ColorShape("RoomBackgroundColourShape", QSize(56, 26));
  // Clicking the swatch opens the colour chooser; ChangeRoomColor writes the choice into the
  // preferences at once.
  connect(m_roomColorShape, &QPushButton::clicked, this, &TPreferencesForm::ChangeRoomColor);
  fillRow->addWidget(m_roomColorShape);
  fillRow->addStretch();
  roomsLayout->addLayout(fillRow);
  layout->addWidget(rooms);
  return page;
}

QWidget* TPreferencesForm::BuildScriptsPage() {
  auto* page = new QWidget;
  // Two columns: editing options on the left; colours, font and the external program on the right.
  auto* columns = new QHBoxLayout(page);

  auto* editing = new QGroupBox(QStringLiteral("Code editor"));
  auto* editingLayout = ColumnLayout(editing);
  AddCheck(editingLayout, QStringLiteral("&Colour coding"), "ColorCodeCheck",
           &Preferences::ColorCode);
  AddCheck(editingLayout, QStringLiteral("&Keywords in bold"), "EnableBoldKeywords_Checkbox",
           &Preferences::CodeEditorBOLD);
  AddCheck(editingLayout, QStringLiteral("Show line &numbers"), "ShowLineNumbersCheck",
           &Preferences::ShowLineNumbers);
  AddCheck(editingLayout, QStringLiteral("Show &matching brackets"), "ShowMatchingCheck",
           &Preferences::ShowMatching);
  AddCheck(editingLayout, QStringLiteral("Mark found te&xt"), "ShowFindCheck",
           &Preferences::ShowFind);
  AddCheck(editingLayout, QStringLiteral("Check code while &typing"), "CheckCodeCheck",
           &Preferences::CheckCode);
  AddCheck(editingLayout, QStringLiteral("Completion l&ist"), "AutoCompletionCheck",
           &Preferences::AutoCompletion);
  AddCheck(editingLayout, QStringLiteral("Function argument hel&p"), "ArgumentHelpCheck",
           &Preferences::ArgumentHelp);
  AddCheck(editingLayout, QStringLiteral("Snippets with F&2"), "SnippetsCheck",
           &Preferences::Snippets);
  AddCheck(editingLayout, QStringLiteral("Group &undo steps"), "GroupUndoCheck",
           &Preferences::GroupUndo);
  AddCheck(editingLayout, QStringLiteral("&Automatic indentation"), "AutomaticIndentCheck",
           &Preferences::AutomaticIndent);
  AddCheck(editingLayout, QStringLiteral("Smart ta&bs"), "SmartTabsCheck", &Preferences::SmartTabs);
  AddCheck(editingLayout, QStringLiteral("Cursor be&yond the end of the line"), "CursorLineCheck",
           &Preferences::CursorLine);
  auto* numbers = new QFormLayout;
  QSpinBox* undo = AddNumber("UndoValue", &Preferences::MaxUndo);
  numbers->addRow(PlainLabel(QStringLiteral("Undo &depth:"), undo), undo);
  QSpinBox* indent = AddNumber("IndentValue", &Preferences::IndentValue);
  numbers->addRow(PlainLabel(QStringLiteral("Indent &width:"), indent), indent);
  QSpinBox* delay = AddNumber("DelayValue", &Preferences::ComplDelay);
  numbers->addRow(PlainLabel(QStringLiteral("Completion de&lay (ms):"), delay), delay);
  editingLayout->addLayout(numbers);
  columns->addWidget(editing);

  auto* right = new QVBoxLayout;
  right->addWidget(BuildColorGroup());

  auto* fontRow = new QHBoxLayout;
  auto* fontButton = new QPushButton(QStringLiteral("&Font"));
  fontButton->setObjectName(QStringLiteral("FontButton"));
  connect(fontButton, &QPushButton::clicked, this, &TPreferencesForm::ChooseFont);
  // Starts empty; ShowFont fills in the text and face from m_fontName and m_fontSize.
  m_fontSample = PlainLabel(QString());
  m_fontSample->setObjectName(QStringLiteral("FontSample"));
  fontRow->addWidget(fontButton);
  fontRow->addWidget(m_fontSample, 1);
  right->addLayout(fontRow);

  auto* program = new QGroupBox(QStringLiteral("Editing scripts and code"));
  auto* programLayout = new QGridLayout(program);
  m_codeInternal = new QRadioButton(QStringLiteral("Built-in code editor"));
  m_codeInternal->setObjectName(QStringLiteral("RadioCode1"));
  m_codeOutside = new QRadioButton(QStringLiteral("Other program:"));
  m_codeOutside->setObjectName(QStringLiteral("RadioCode2"));
  programLayout->addWidget(m_codeInternal, 0, 0, 1, 3);
  // The "Other program" radio button is both the row's caption and the button ticked when a
  // program is picked with "...".
  AddProgram(programLayout, 1, m_codeOutside, "CodeEdit", &Preferences::CodeEditor, m_codeOutside);
  right->addWidget(program);
  right->addStretch();
  columns->addLayout(right);
  return page;
}

QWidget* TPreferencesForm::BuildColorGroup() {
  auto* group = new QGroupBox(QStringLiteral("Colours"));
  auto* layout = new QHBoxLayout(group);

  m_colorList = new QListWidget;
  m_colorList->setObjectName(QStringLiteral("ColorList"));
  for (const char* name : kColorNames) {
    m_colorList->addItem(QString::fromLatin1(name));
  }
  // Every entry in view, with a little room to spare: the list is short and a scroll bar
  // would hide the last entries.
  const int frame = 2 * m_colorList->frameWidth() + 4;
  // Width is the widest entry plus the frame plus 8; height is one row per entry plus the frame.
  // For example, with a frame width of 1 and rows of 16 pixels: frame = 2 + 4 = 6, so the height
  // is 12 * 16 + 6 = 198.
  m_colorList->setFixedSize(m_colorList->sizeHintForColumn(0) + frame + 8,
                            m_colorList->sizeHintForRow(0) * m_colorList->count() + frame);
  // ShowCodeColor ignores the row the signal passes and reads currentRow itself, so it can also be
  // called directly.
  connect(m_colorList, &QListWidget::currentRowChanged, this, &TPreferencesForm::ShowCodeColor);
  layout->addWidget(m_colorList);

  auto* side = new QVBoxLayout;
  side->setAlignment(Qt::AlignTop);
  m_colorShape = ColorShape("ColorShape", QSize(80, 40));
  // The swatch and the Change button both open the chooser for the selected entry.
  connect(m_colorShape, &QPushButton::clicked, this, &TPreferencesForm::ChangeCodeColor);
  side->addWidget(m_colorShape);
  auto* change = new QPushButton(QStringLiteral("C&hange"));
  connect(change, &QPushButton::clicked, this, &TPreferencesForm::ChangeCodeColor);
  side->addWidget(change);
  auto* reset = new QPushButton(QStringLiteral("&Reset"));
  connect(reset, &QPushButton::clicked, this, &TPreferencesForm::ResetCodeColors);
  side->addWidget(reset);
  layout->addLayout(side);
  return group;
}

QWidget* TPreferencesForm::BuildEditorsPage() {
  auto* page = new QWidget;
  auto* layout = ColumnLayout(page);

  auto* image = new QGroupBox(QStringLiteral("Image editor"));
  auto* imageLayout = new QGridLayout(image);
  m_imageInternal = new QRadioButton(QStringLiteral("&Built-in image editor"));
  m_imageInternal->setObjectName(QStringLiteral("RadioEditor1"));
  m_imageOutside = new QRadioButton(QStringLiteral("&Other program:"));
  m_imageOutside->setObjectName(QStringLiteral("RadioEditor2"));
  imageLayout->addWidget(m_imageInternal, 0, 0, 1, 3);
  AddProgram(imageLayout, 1, m_imageOutside, "EditorEdit", &Preferences::ImageEditor,
             m_imageOutside);
  layout->addWidget(image);

  auto* sound = new QGroupBox(QStringLiteral("Sound editors"));
  auto* soundLayout = new QGridLayout(sound);
  // The three sound editors share one grid, one row each. Each caption is a plain label made buddy
  // of its edit so its & shortcut focuses the edit. No radio button is passed, so picking a
  // program ticks nothing.
  const struct {
    const char* caption;
    const char* name;
    QString Preferences::*value;
  } soundEditors[] = {{"&WAV files:", "WaveEditorEdit", &Preferences::WaveEditor},
                      {"&MIDI files:", "MidiEditorEdit", &Preferences::MidiEditor},
                      {"MP&3 files:", "Mp3EditorEdit", &Preferences::Mp3Editor}};
  int row = 0;
  for (const auto& [caption, name, value] : soundEditors) {
    QLabel* label = PlainLabel(QString::fromLatin1(caption));
    label->setBuddy(AddProgram(soundLayout, row++, label, name, value));
  }
  layout->addWidget(sound);
  return page;
}

// Records the box with its member and `inverted`, so FillControls and accept apply the same rule
// in both directions: box = value != inverted.
QCheckBox* TPreferencesForm::AddCheck(QBoxLayout* layout, const QString& caption, const char* name,
                                      bool Preferences::*value, bool inverted) {
  auto* box = new QCheckBox(caption);
  box->setObjectName(QString::fromLatin1(name));
  layout->addWidget(box);
  m_checks.push_back({box, value, inverted});
  return box;
}

// The spin box is not placed in a layout here; the caller puts it next to its label.
QSpinBox* TPreferencesForm::AddNumber(const char* name, std::int32_t Preferences::*value) {
  auto* spin = new QSpinBox;
  spin->setObjectName(QString::fromLatin1(name));
  spin->setRange(kNumberMinimum, kNumberMaximum);
  m_numbers.push_back({spin, value});
  return spin;
}

QLineEdit* TPreferencesForm::AddProgram(QGridLayout* grid, int row, QWidget* caption,
                                        const char* name, QString Preferences::*value,
                                        QRadioButton* outside) {
  auto* edit = new QLineEdit;
  edit->setObjectName(QString::fromLatin1(name));
  edit->setMinimumWidth(240);
  auto* pick = new QPushButton(QStringLiteral("..."));
  pick->setObjectName(QString::fromLatin1(name) + QStringLiteral("Pick"));
  // Wide enough for the "..." text plus 16 pixels of padding.
  pick->setFixedWidth(pick->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 16);
  // Opens the platform's file chooser at the edit's current text. When the chooser returns
  // nothing, the edit and the radio button stay as they were.
  connect(pick, &QPushButton::clicked, this, [edit, outside] {
    // Programs on Linux carry no extension, so the only useful filter is every file.
    const auto file = platform::Ui::Current().OpenFileName(
        QStringLiteral("Choose a program"), QStringLiteral("All Files (*)"), edit->text());
    if (!file) {
      return;
    }
    edit->setText(*file);
    if (outside != nullptr) {
      outside->setChecked(true);
    }
  });
  grid->addWidget(caption, row, 0);
  grid->addWidget(edit, row, 1);
  grid->addWidget(pick, row, 2);
  // FillControls and accept copy the text to and from `value`. Whether the built-in or the outside
  // editor is used is kept separately, in CodeEditorInternal and ImageEditorInternal.
  m_programs.push_back({edit, value});
  return edit;
}

void TPreferencesForm::FillControls() {
  for (const RCheck& check : m_checks) {
    // Comparing with `inverted` flips only inverted boxes: value true with inverted true gives an
    // unticked box.
    check.box->setChecked(m_prefs.*check.value != check.inverted);
  }
  for (const RNumber& number : m_numbers) {
    number.spin->setValue(m_prefs.*number.value);
  }
  for (const RProgram& program : m_programs) {
    program.edit->setText(m_prefs.*program.value);
  }
  (m_prefs.CodeEditorInternal ? m_codeInternal : m_codeOutside)->setChecked(true);
  (m_prefs.ImageEditorInternal ? m_imageInternal : m_imageOutside)->setChecked(true);
  ShowColor(m_roomColorShape, m_prefs.RoomBackgroundFullColourDefault);
  // If row 0 was already current, no currentRowChanged signal is sent; that is why ShowCodeColor
  // is also called directly below.
  m_colorList->setCurrentRow(0);
  ShowCodeColor();
  ShowFont();
}

// The list reports row -1 when no entry is current; then the swatch is left as it is.
void TPreferencesForm::ShowCodeColor() {
  const int row = m_colorList->currentRow();
  if (row >= 0) {
    ShowColor(m_colorShape, m_prefs.CodeColor[row]);
  }
}

// ChooseColor writes straight into m_prefs.CodeColor[row], so the change is live before OK; reject
// restores it.
void TPreferencesForm::ChangeCodeColor() {
  const int row = m_colorList->currentRow();
  if (row >= 0 && ChooseColor(this, m_prefs.CodeColor[row])) {
    ShowCodeColor();
  }
}

// The defaults go into the preferences at once. Cancel still brings back the colours from when the
// dialog opened, not these defaults.
void TPreferencesForm::ResetCodeColors() {
  m_prefs.CodeColor = Preferences::DefaultCodeColors();
  m_colorList->setCurrentRow(0);
  ShowCodeColor();
}

// Like the code colours, the room colour is written to the preferences at once and restored by
// reject.
void TPreferencesForm::ChangeRoomColor() {
  if (ChooseColor(this, m_prefs.RoomBackgroundFullColourDefault)) {
    ShowColor(m_roomColorShape, m_prefs.RoomBackgroundFullColourDefault);
  }
}

// The other Qt dialog the window opens itself: the Ui has no font chooser either.
void TPreferencesForm::ChooseFont() {
  bool chosen = false;
  // The dialog opens on the face the editor really uses: a name that is not installed would
  // open it on a default face, and OK would then change the code font unasked.
  const QFont picked =
      QFontDialog::getFont(&chosen, QFont(model::MatchedFontFamily(m_fontName), m_fontSize), this);
  if (!chosen) {
    return;
  }
  // From here on the form keeps the family name the dialog reports, not the name the preferences
  // held.
  m_fontName = picked.family();
  // A font given in pixels has no point size; keep the size the editor had.
  if (picked.pointSize() > 0) {
    m_fontSize = picked.pointSize();
  }
  ShowFont();
}

void TPreferencesForm::ShowFont() {
  // The family only: at the chosen size a large font would stretch the fixed-size dialog.
  QFont sample = font();
  sample.setFamily(model::MatchedFontFamily(m_fontName));
  m_fontSample->setFont(sample);
  // Shows the face's caption, then the size: for example, size 10 gives "<caption>, 10".
  m_fontSample->setText(
      QStringLiteral("%1, %2").arg(model::FaceCaption(m_fontName)).arg(m_fontSize));
}

// Copies every recorded control into the preferences, then the radio choices and the font. The
// colours are already there. The base accept makes exec return Accepted.
void TPreferencesForm::accept() {
  for (const RCheck& check : m_checks) {
    m_prefs.*check.value = check.box->isChecked() != check.inverted;
  }
  for (const RNumber& number : m_numbers) {
    m_prefs.*number.value = number.spin->value();
  }
  for (const RProgram& program : m_programs) {
    m_prefs.*program.value = program.edit->text();
  }
  m_prefs.CodeEditorInternal = m_codeInternal->isChecked();
  m_prefs.ImageEditorInternal = m_imageInternal->isChecked();
  m_prefs.FontName = m_fontName;
  m_prefs.FontSize = m_fontSize;
  QDialog::accept();
}

// Only the two colour values need restoring; no other control was ever written to the preferences.
// Closing the window or pressing Escape also comes here.
void TPreferencesForm::reject() {
  m_prefs.CodeColor = m_rememberedCodeColors;
  m_prefs.RoomBackgroundFullColourDefault = m_rememberedRoomColor;
  QDialog::reject();
}

// The form lives on the stack and is destroyed when this returns. On Cancel the preferences are as
// they were before, so nothing is written.
void ShowPreferences(Preferences& prefs, const QString& fileName, QWidget* parent) {
  TPreferencesForm form(prefs, parent);
  if (form.exec() == QDialog::Accepted) {
    platform::WritePreferences(prefs, fileName);
  }
}

}  // namespace shell
