/*
 * The Font Properties window's behaviour: controls for a font resource's face, size, bold, italic,
 * character set, anti-aliasing and character range, a name row, and a preview of a text kept in
 * the preferences. Each control change goes through Change, which fetches the font again by index,
 * applies one setter, touches the resource and calls ShowValues, which reloads every control under
 * signal blockers and redraws the preview; so the controls show what the font holds after its
 * setter. The signals are connected only after the first ShowValues, so filling the controls at
 * the start is not taken as an edit. When the index names no font, Change and the Show methods do
 * nothing.
 */
#include "model/ui/Font_Form.h"

#include "model/Font_Class.h"
#include "model/Font_Glyphs.h"
#include "model/Resource_List.h"
#include "platform/Platform_Preferences.h"
#include "platform/Support_CodePage.h"
#include "platform/ui/Platform_Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace model {

namespace {

// The scalable faces only: the atlas is drawn from outlines.
QStringList InstalledFaces() {
  // Sorted by the user's locale rather than by code points.
  QStringList faces;
  for (const QString& family : QFontDatabase::families()) {
    if (QFontDatabase::isScalable(family) && !QFontDatabase::isPrivateFamily(family)) {
      faces.append(family);
    }
  }
  std::sort(faces.begin(), faces.end(), [](const QString& a, const QString& b) {
    return QString::localeAwareCompare(a, b) < 0;
  });
  return faces;
}

// Every number control gets an object name and a range.
QSpinBox* NumberBox(int minimum, int maximum, const char* name) {
  auto* spin = new QSpinBox;
  spin->setObjectName(QString::fromLatin1(name));
  spin->setRange(minimum, maximum);
  return spin;
}

}  // namespace

TFontForm::TFontForm(CResourceList& fonts, int index, QWidget* parent)
    : QWidget(parent), m_fonts(fonts), m_index(index) {
  m_name = new QLineEdit;
  m_name->setObjectName(QStringLiteral("name"));
  m_face = new QComboBox;
  m_face->setObjectName(QStringLiteral("face"));
  m_size = NumberBox(kMinFontSize, kMaxFontSize, "size");
  m_bold = new QCheckBox(QStringLiteral("&Bold"));
  m_italic = new QCheckBox(QStringLiteral("&Italic"));
  m_charset = new QComboBox;
  m_charset->setObjectName(QStringLiteral("charset"));
  // Item i is table entry i with the set number as data; ShowValues and ShowCharsetName rely on
  // that order.
  for (const RCharset& set : Charsets()) {
    m_charset->addItem(QString::fromLatin1(set.entry), set.number);
  }
  m_charsetName = platform::PlainLabel(QString());
  m_charsetName->setObjectName(QStringLiteral("charsetname"));
  m_antiAlias = new QComboBox;
  m_antiAlias->setObjectName(QStringLiteral("antialias"));
  // The item index is the stored level: "off" is 0, and the signal's index is passed to
  // SetAntiAlias as it is.
  m_antiAlias->addItems(
      {QStringLiteral("off"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
  // Both ends of the range run from 0 to kCharacterCount - 1.
  m_first = NumberBox(0, kCharacterCount - 1, "first");
  m_last = NumberBox(0, kCharacterCount - 1, "last");
  // Starts from the preferences; the preview text slot writes every edit back there.
  m_previewText = new QLineEdit(platform::Preferences::Current().FontText);
  m_previewText->setObjectName(QStringLiteral("previewtext"));
  m_preview = platform::PlainLabel(QString());
  m_preview->setObjectName(QStringLiteral("preview"));
  m_preview->setAlignment(Qt::AlignCenter);
  // A large size or a long text scrolls once it would take more than the window can have. The
  // least height is the area's: on the text it would hide what a large size needs.
  auto* previewArea = new platform::TFittingScrollArea(platform::kPreviewRoomPercent,
                                                       platform::kPreviewRoomPercent);
  // The least height is set on the area, not the label, so a large size can still scroll.
  previewArea->setMinimumHeight(80);
  previewArea->setWidget(m_preview);

  QHBoxLayout* nameRow = platform::NameRow(m_name);

  auto* fontGroup = new QGroupBox(QStringLiteral(" Font "));
  auto* fontGrid = new QGridLayout(fontGroup);
  fontGrid->addWidget(platform::PlainLabel(QStringLiteral("&Font:"), m_face), 0, 0);
  fontGrid->addWidget(m_face, 0, 1, 1, 2);
  fontGrid->addWidget(platform::PlainLabel(QStringLiteral("&Size:"), m_size), 1, 0);
  fontGrid->addWidget(m_size, 1, 1);
  auto* styleRow = new QHBoxLayout;
  styleRow->addWidget(m_bold);
  styleRow->addWidget(m_italic);
  fontGrid->addLayout(styleRow, 2, 1, 1, 2);
  fontGrid->addWidget(platform::PlainLabel(QStringLiteral("&Character Set:"), m_charset), 3, 0);
  fontGrid->addWidget(m_charset, 3, 1);
  fontGrid->addWidget(m_charsetName, 3, 2);
  fontGrid->addWidget(platform::PlainLabel(QStringLiteral("&Anti-Aliasing:"), m_antiAlias), 4, 0);
  fontGrid->addWidget(m_antiAlias, 4, 1);

  auto* rangeGroup = new QGroupBox(QStringLiteral(" Character Range "));
  auto* rangeLayout = new QVBoxLayout(rangeGroup);
  auto* rangeRow = new QHBoxLayout;
  rangeRow->addWidget(m_first);
  rangeRow->addWidget(platform::PlainLabel(QStringLiteral("till")));
  rangeRow->addWidget(m_last);
  rangeRow->addStretch();
  rangeLayout->addLayout(rangeRow);
  auto* buttonRow = new QHBoxLayout;
  const struct {
    const char* caption;
    int first;
    int last;
  } ranges[] = {{"Normal", 32, 127}, {"All", 0, 255}, {"Digits", 48, 57}, {"Letters", 65, 122}};
  for (const auto& range : ranges) {
    auto* button = new QPushButton(QString::fromLatin1(range.caption));
    // Copied into locals so the slot captures numbers, not a reference into this array, which ends
    // with the constructor.
    const int first = range.first;
    const int last = range.last;
    connect(button, &QPushButton::clicked, this, [this, first, last] { SetRange(first, last); });
    buttonRow->addWidget(button);
  }
  rangeLayout->addLayout(buttonRow);

  auto* ok = new QPushButton(QStringLiteral("&OK"));
  connect(ok, &QPushButton::clicked, this, &TFontForm::Close);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(nameRow);
  layout->addWidget(fontGroup);
  layout->addWidget(rangeGroup);
  layout->addWidget(m_previewText);
  layout->addWidget(previewArea, 1);
  layout->addWidget(ok, 0, Qt::AlignRight);

  // The face list is filled once, for the name the font has when the window opens.
  if (const CFont* font = Font()) {
    FillFaces(font->Name());
  }
  m_name->setText(m_fonts.NameOf(m_index));
  ShowTitle();
  ShowValues();

  // Connected after ShowValues: the controls already hold the font's values when the slots start
  // to listen.
  connect(m_name, &QLineEdit::textEdited, this, &TFontForm::Rename);
  // The face is taken from the item's data, the stored name, not from its caption.
  connect(m_face, &QComboBox::currentIndexChanged, this,
          [this] { Change([this](CFont& f) { f.SetName(m_face->currentData().toString()); }); });
  connect(m_size, &QSpinBox::valueChanged, this,
          [this](int size) { Change([size](CFont& f) { f.SetSize(size); }); });
  connect(m_bold, &QCheckBox::toggled, this,
          [this](bool on) { Change([on](CFont& f) { f.SetBold(on); }); });
  connect(m_italic, &QCheckBox::toggled, this,
          [this](bool on) { Change([on](CFont& f) { f.SetItalic(on); }); });
  connect(m_charset, &QComboBox::currentIndexChanged, this,
          [this] { Change([this](CFont& f) { f.SetCharset(m_charset->currentData().toInt()); }); });
  connect(m_antiAlias, &QComboBox::currentIndexChanged, this,
          [this](int level) { Change([level](CFont& f) { f.SetAntiAlias(level); }); });
  connect(m_first, &QSpinBox::valueChanged, this,
          [this](int first) { Change([first](CFont& f) { f.SetFirst(first); }); });
  connect(m_last, &QSpinBox::valueChanged, this,
          [this](int last) { Change([last](CFont& f) { f.SetLast(last); }); });
  // Changes only the preferences and the preview; the font is not touched.
  connect(m_previewText, &QLineEdit::textChanged, this, [this](const QString& text) {
    platform::Preferences::Current().FontText = text;
    ShowPreview();
  });
}

CFont* TFontForm::Font() const {
  return m_fonts.GetAs<CFont>(m_index);
}

// Nothing happens when the index no longer names a font; otherwise the touch comes after the
// change, and ShowValues shows the values as stored.
void TFontForm::Change(const std::function<void(CFont&)>& change) {
  CFont* font = Font();
  if (font == nullptr) {
    return;
  }
  change(*font);
  m_fonts.Touch(m_index);
  ShowValues();
}

void TFontForm::ShowTitle() {
  setWindowTitle(QStringLiteral("Font Properties: ") + m_fonts.NameOf(m_index));
}

// Not through Change: the name lives in the list, so the font's values and preview are not
// reloaded.
void TFontForm::Rename(const QString& name) {
  m_fonts.SetName(m_index, name);
  m_fonts.Touch(m_index);
  ShowTitle();
}

void TFontForm::SetRange(int first, int last) {
  // Both ends in one Change, so "Digits" gives one touch and one redraw for 48 to 57.
  Change([first, last](CFont& f) {
    f.SetFirst(first);
    f.SetLast(last);
  });
}

void TFontForm::FillFaces(const QString& stored) {
  // Without the blocker, clearing and filling the box would fire currentIndexChanged and store a
  // face.
  const QSignalBlocker blocker(m_face);
  const QStringList faces = InstalledFaces();
  m_face->clear();
  // Each item holds the face name the font stores; a name not installed says what stands in.
  if (!faces.contains(stored)) {
    // Put first, with a caption from FaceCaption and the stored name as data, so findData in
    // ShowValues still finds it.
    m_face->addItem(FaceCaption(stored), stored);
  }
  for (const QString& face : faces) {
    m_face->addItem(face, face);
  }
}

// Shows the font's values without taking them as changes. A set number outside the table shows
// as the default set and stays as stored.
void TFontForm::ShowValues() {
  const CFont* font = Font();
  if (font == nullptr) {
    return;
  }
  {
    const QSignalBlocker faceBlocker(m_face);
    const QSignalBlocker sizeBlocker(m_size);
    const QSignalBlocker boldBlocker(m_bold);
    const QSignalBlocker italicBlocker(m_italic);
    const QSignalBlocker charsetBlocker(m_charset);
    const QSignalBlocker antiAliasBlocker(m_antiAlias);
    const QSignalBlocker firstBlocker(m_first);
    const QSignalBlocker lastBlocker(m_last);
    // Found by data, so a stored name that is not installed selects its own first item.
    m_face->setCurrentIndex(m_face->findData(font->Name()));
    m_size->setValue(font->Size());
    m_bold->setChecked(font->Bold());
    m_italic->setChecked(font->Italic());
    // The distance of the entry CharsetOf returns from the table start is its item index: entry 2
    // selects item 2.
    m_charset->setCurrentIndex(static_cast<int>(&CharsetOf(font->Charset()) - Charsets().data()));
    m_antiAlias->setCurrentIndex(font->AntiAlias());
    m_first->setValue(font->First());
    m_last->setValue(font->Last());
  }
  // After the blockers, so the name shown follows the index just set.
  ShowCharsetName();
  ShowPreview();
}

void TFontForm::ShowCharsetName() {
  // Indexed by the current item, which ShowValues has set from the table.
  m_charsetName->setText(
      QString::fromLatin1(Charsets()[static_cast<std::size_t>(m_charset->currentIndex())].shown));
}

// The text goes through the font's code page and back, so that characters the set cannot hold
// show as they will in the game.
void TFontForm::ShowPreview() {
  const CFont* font = Font();
  if (font == nullptr) {
    return;
  }
  // The code page follows the stored set, so changing the set changes what the preview can show.
  const int codePage = CodePageOfCharset(font->Charset());
  m_preview->setFont(font->Font());
  m_preview->setText(
      platform::FromCodePage(platform::ToCodePage(m_previewText->text(), codePage), codePage));
  // Refits the window, since a new size or text changes the preview's size.
  platform::FitToContents(this);
}

void TFontForm::Close() {
  platform::CloseEditorWindow(this);
}

}  // namespace model
