/*
 * Builds the tabbed settings dialog and binds each simple control to a CGameSettings member
 * through pointer-to-member records kept in five vectors, so FillFrom and WriteTo copy every bound
 * field with one loop per record kind. Fields that need conversion (scale, window colour, icon
 * bytes, information text, last-changed time) are handled by hand after those loops. All Build*Tab
 * calls must run before FillFrom, because they create the controls and records it walks;
 * UpdateVisibility then shows or enables controls from the current choices. accept writes the
 * controls into the project's settings, loads chosen picture files, and renews the GUID when the
 * game identifier changed.
 */
#include "model/ui/Settings_Form.h"

#include "imaging/Bitmap32_Files.h"

#include "model/Project.h"
#include "model/Settings_Class.h"
#include "model/Support_Bmp.h"
#include "platform/Platform_Ui.h"
#include "platform/Support_DateTime.h"
#include "platform/Support_FileName.h"
#include "platform/ui/Platform_Widgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextDocument>
#include <QVBoxLayout>

#include <limits>
#include <optional>
#include <utility>

namespace model {

namespace {

// These are the button ids of the scale group, and they also serve as grid rows in the Scaling
// box, so the fixed-scale radio and its percent spin share row 0.
constexpr int kScaleFixed = 0;
constexpr int kScaleKeepAspect = 1;
constexpr int kScaleFull = 2;

// This is the id of the third loadbarmode caption, "Own loading progress bar", since ids count
// from 0. Only in this mode are the back and front image buttons shown and their files loaded.
constexpr int kOwnLoadBar = 2;

// These are masks within displayflags.
constexpr std::uint32_t kSyncBit = 1U;
constexpr std::uint32_t kSoftwareVertexBit = 1U << 31;
// These are masks within errorflags; they may reuse the displayflags values because they live in a
// different field.
constexpr std::uint32_t kUninitializedAsZeroBit = 1U;
constexpr std::uint32_t kCheckArgumentsBit = 2U;

// The preview label's side in pixels; ShowIcon shrinks larger icons to fit inside its frame.
constexpr int kIconPreviewSize = 48;

QString ImageFilter() {
  return QStringLiteral("Image Files (*.bmp *.png *.jpg *.jpeg *.gif);;All Files (*)");
}

using platform::PlainLabel;

// Our own decoder for BMP files, Qt's readers for the rest (for GIF the first frame). The
// settings keep 24-bit pictures: alpha is dropped without blending, as the stream's BMP writer
// drops it. Null when the file cannot be read or decoded.
QImage LoadPicture(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) {
    return {};
  }
  QImage image;
  // peek leaves the bytes unread, so QImageReader still starts at the first byte when the file is
  // not a BMP.
  if (file.peek(2) == "BM") {
    const QByteArray bytes = file.readAll();
    image = DecodeBmp(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                      static_cast<std::size_t>(bytes.size()));
  } else {
    QImageReader reader(&file);
    image = reader.read();
  }
  // A null image is returned as it is, so callers test isNull on the result.
  return image.isNull() ? image : image.convertToFormat(QImage::Format_RGB32);
}

// The user pressed OK believing the picture was taken, so a failure must not pass in silence.
QImage LoadChosenPicture(const QString& fileName) {
  QImage image = LoadPicture(fileName);
  // The warning is shown, but the null image is still returned; LoadChosenImages decides what a
  // failure means for each image.
  if (image.isNull()) {
    platform::Ui::Current().Message(QStringLiteral("Failed to load the image file: ") + fileName,
                                    platform::Ui::MessageKind::Warning);
  }
  return image;
}

// The platform Ui has no colour chooser; this is the one Qt dialog the window opens itself.
std::optional<QColor> ChooseColor(QWidget* parent, const QColor& initial) {
  const QColor color = QColorDialog::getColor(initial, parent);
  // Cancelling QColorDialog yields an invalid colour, which becomes nullopt so the caller keeps
  // its current colour.
  if (!color.isValid()) {
    return std::nullopt;
  }
  return color;
}

// Text edits break lines with paragraph separators and plain-text export would turn
// non-breaking spaces into blanks; the stored text keeps both as typed, with CR LF breaks.
QString StoredText(const QPlainTextEdit& edit) {
  // For example, typed text "a", paragraph separator, "b" is stored as "a\r\nb".
  return edit.document()->toRawText().replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
}

// The picture of an icon file, by the same decoder that reads icons everywhere else; null when
// the bytes are no icon.
QImage IconImage(const QByteArray& bytes) {
  imaging::TBitmap32 picture;
  // ShowIcon and ChangeIcon both test bytes through this function, so the preview and the
  // acceptance check always agree on what counts as an icon.
  if (!imaging::DecodePicture(imaging::PictureFormat::Ico,
                              reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                              static_cast<std::size_t>(bytes.size()), picture)) {
    return {};
  }
  return picture.CreateBitmap();
}

}  // namespace

// The tabs are built in a fixed order, and each Build call registers its controls in the record
// vectors as it goes.
TOptionForm::TOptionForm(CProject& project, bool advancedMode, QWidget* parent)
    : QDialog(parent), m_project(project) {
  setWindowTitle(QStringLiteral("Global Game Settings"));

  auto* tabs = new QTabWidget;
  tabs->addTab(BuildGraphicsTab(), QStringLiteral("&Graphics"));
  const int resolutionTab = tabs->addTab(BuildResolutionTab(), QStringLiteral("&Resolution"));
  tabs->addTab(BuildOtherTab(), QStringLiteral("&Other"));
  tabs->addTab(BuildLoadingTab(), QStringLiteral("&Loading"));
  const int errorsTab = tabs->addTab(BuildErrorsTab(), QStringLiteral("&Errors"));
  tabs->addTab(BuildInfoTab(), QStringLiteral("In&fo"));
  // Hidden tabs and groups are still built and stay in the record vectors, so FillFrom and WriteTo
  // cover their controls as well.
  if (!advancedMode) {
    tabs->setTabVisible(resolutionTab, false);
    tabs->setTabVisible(errorsTab, false);
    // m_priorityGroup and m_versionGroup are created by BuildOtherTab and BuildInfoTab, so this
    // hiding must come after those calls.
    m_priorityGroup->hide();
    m_versionGroup->hide();
  }

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::accepted, this, &TOptionForm::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TOptionForm::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs);
  layout->addWidget(buttons);

  // FillFrom needs every record and control, so it runs after all tabs exist. The game identifier
  // is not part of the settings and is set on its own.
  FillFrom(project.settings);
  m_gameId->setValue(project.gameId);
}

QWidget* TOptionForm::BuildGraphicsTab() {
  auto* page = new QWidget;
  auto* layout = platform::ColumnLayout(page);
  AddFlag(layout, QStringLiteral("Start in &full-screen mode"), &CGameSettings::fullscreen);

  auto* scaling = new QGroupBox(QStringLiteral("Scaling"));
  auto* scalingLayout = new QGridLayout(scaling);
  // The scale group is not registered through AddChoice because settings.scale packs both mode and
  // percent into one number; FillFrom and WriteTo convert it by hand.
  m_scaleMode = new QButtonGroup(this);
  const std::pair<int, QString> scaleModes[] = {
      {kScaleFixed, QStringLiteral("Fixed scale (in %):")},
      {kScaleKeepAspect, QStringLiteral("Keep aspect ratio")},
      {kScaleFull, QStringLiteral("Full scale")}};
  for (const auto& [id, caption] : scaleModes) {
    auto* radio = new QRadioButton(caption);
    m_scaleMode->addButton(radio, id);
    scalingLayout->addWidget(radio, id, 0);
  }
  m_scalePercent = new QSpinBox;
  m_scalePercent->setObjectName(QStringLiteral("scale"));
  // With a minimum of 1, a fixed scale is always written as a positive number, which FillFrom
  // reads back as fixed mode.
  m_scalePercent->setRange(1, 999);
  scalingLayout->addWidget(m_scalePercent, kScaleFixed, 1, Qt::AlignLeft);
  scalingLayout->setColumnStretch(1, 1);
  // idToggled fires for the button turned off and for the one turned on. UpdateVisibility reads
  // only the current checked state, so either call gives the same result.
  connect(m_scaleMode, &QButtonGroup::idToggled, this, &TOptionForm::UpdateVisibility);
  layout->addWidget(scaling);

  AddFlag(layout, QStringLiteral("&Interpolate colors between pixels"),
          &CGameSettings::interpolate);

  m_colorBox = new QPushButton;
  m_colorBox->setObjectName(QStringLiteral("windowcolor"));
  // The fixed button size leaves a margin around the 44 by 16 swatch that ShowWindowColor paints.
  m_colorBox->setFixedSize(56, 26);
  m_colorBox->setIconSize(QSize(44, 16));
  connect(m_colorBox, &QPushButton::clicked, this, &TOptionForm::ChooseWindowColor);
  auto* colorRow = new QHBoxLayout;
  colorRow->addWidget(PlainLabel(QStringLiteral("Color outside the room region:"), m_colorBox));
  colorRow->addWidget(m_colorBox);
  colorRow->addStretch();
  layout->addLayout(colorRow);

  AddFlag(layout, QStringLiteral("&Allow the player to resize the game window"),
          &CGameSettings::sizeable);
  AddFlag(layout, QStringLiteral("Le&t the game window always stay on top"),
          &CGameSettings::stayontop);
  AddFlag(layout, QStringLiteral("Don't draw a &border in windowed mode"),
          &CGameSettings::noborder);
  AddFlag(layout, QStringLiteral("Don't &show the buttons in the window caption"),
          &CGameSettings::nobuttons);
  AddFlag(layout, QStringLiteral("Display the c&ursor"), &CGameSettings::showcursor);
  AddFlag(layout, QStringLiteral("&Freeze the game when the window loses focus"),
          &CGameSettings::freeze);
  return page;
}

QWidget* TOptionForm::BuildResolutionTab() {
  auto* page = new QWidget;
  auto* layout = platform::ColumnLayout(page);
  // The box is kept so UpdateVisibility can show the resolution panel only while it is checked.
  m_setResolution = AddFlag(layout, QStringLiteral("Set the &resolution of the screen"),
                            &CGameSettings::setresolution);
  connect(m_setResolution, &QCheckBox::toggled, this, &TOptionForm::UpdateVisibility);

  m_resolutionPanel = new QWidget;
  auto* panelLayout = new QHBoxLayout(m_resolutionPanel);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  // Each list becomes a group of radio buttons whose ids 0..n-1 are the stored values. For
  // example, "No change" is stored as 0 and "800x600" as 3.
  const struct {
    const char* title;
    QStringList captions;
    std::int32_t CGameSettings::*field;
  } lists[] = {
      {"Color Depth",
       {QStringLiteral("No Change"), QStringLiteral("16-bit"), QStringLiteral("32-bit")},
       &CGameSettings::colordepth},
      {"Resolution",
       {QStringLiteral("No change"), QStringLiteral("320x240"), QStringLiteral("640x480"),
        QStringLiteral("800x600"), QStringLiteral("1024x768"), QStringLiteral("1280x1024"),
        QStringLiteral("1600x1200")},
       &CGameSettings::resolution},
      {"Frequency",
       {QStringLiteral("No Change"), QStringLiteral("60"), QStringLiteral("70"),
        QStringLiteral("85"), QStringLiteral("100"), QStringLiteral("120")},
       &CGameSettings::frequency},
  };
  for (const auto& list : lists) {
    auto* group = new QGroupBox(QString::fromLatin1(list.title));
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->setAlignment(Qt::AlignTop);
    AddChoice(groupLayout, list.captions, list.field);
    panelLayout->addWidget(group);
  }
  layout->addWidget(m_resolutionPanel);

  // Both bits belong to displayflags; WriteTo leaves every other bit of that field as it was.
  AddBit(layout, QStringLiteral("&Use synchronization to avoid tearing"),
         &CGameSettings::displayflags, kSyncBit);
  AddBit(layout, QStringLiteral("Force Software &Vertex Processing"), &CGameSettings::displayflags,
         kSoftwareVertexBit);
  return page;
}

QWidget* TOptionForm::BuildOtherTab() {
  auto* page = new QWidget;
  auto* layout = platform::ColumnLayout(page);

  auto* keys = new QGroupBox(QStringLiteral("Default Keys"));
  auto* keysLayout = new QVBoxLayout(keys);
  AddFlag(keysLayout, QStringLiteral("Let <Esc> en&d the game"), &CGameSettings::keyquit);
  AddFlag(keysLayout, QStringLiteral("&Treat the close button as <Esc> key"),
          &CGameSettings::closeasesc);
  AddFlag(keysLayout, QStringLiteral("Let <F1> show the game i&nformation"),
          &CGameSettings::keyhelp);
  AddFlag(keysLayout, QStringLiteral("Let <F4> s&witch between screen modes"),
          &CGameSettings::keyscreenmode);
  AddFlag(keysLayout, QStringLiteral("Let <F5> s&ave the game and <F6> load a game"),
          &CGameSettings::keysaveload);
  AddFlag(keysLayout, QStringLiteral("Let <F9> take a &screenshot of the game"),
          &CGameSettings::keyscreenshot);
  layout->addWidget(keys);

  m_priorityGroup = new QGroupBox(QStringLiteral("Game Process Priority "));
  auto* priorityLayout = new QHBoxLayout(m_priorityGroup);
  AddChoice(priorityLayout,
            {QStringLiteral("Normal"), QStringLiteral("High"), QStringLiteral("Highest")},
            &CGameSettings::priority);
  priorityLayout->addStretch();
  layout->addWidget(m_priorityGroup);

  AddFlag(layout, QStringLiteral("&Disable screensavers and power saving actions"),
          &CGameSettings::noscreensaver);
  return page;
}

QWidget* TOptionForm::BuildLoadingTab() {
  auto* page = new QWidget;
  auto* layout = platform::ColumnLayout(page);

  auto* image = new QGroupBox(QStringLiteral("Loading Image"));
  auto* imageLayout = new QVBoxLayout(image);
  auto* showRow = new QHBoxLayout;
  AddFlag(showRow, QStringLiteral("Show your own i&mage while loading"),
          &CGameSettings::showloadimage);
  auto* changeImage = new QPushButton(QStringLiteral("Ch&ange Image"));
  // The lambda passes the member by reference, so ChooseImage records the chosen file directly
  // into m_loadImageFile.
  connect(changeImage, &QPushButton::clicked, this, [this] { ChooseImage(m_loadImageFile); });
  showRow->addWidget(changeImage);
  showRow->addStretch();
  imageLayout->addLayout(showRow);
  AddFlag(imageLayout, QStringLiteral("Make image partially &transparent"),
          &CGameSettings::loadtransparent);
  // AddNumber creates and registers the spin but does not place it; the row below does that.
  QSpinBox* alpha = AddNumber(0, 255, &CGameSettings::loadalpha, "loadalpha");
  auto* alphaRow = new QHBoxLayout;
  alphaRow->addWidget(PlainLabel(QStringLiteral("Make translucent with &alpha value:"), alpha));
  alphaRow->addWidget(alpha);
  alphaRow->addStretch();
  imageLayout->addLayout(alphaRow);
  layout->addWidget(image);

  auto* bar = new QGroupBox(QStringLiteral("Loading Progress Bar"));
  auto* barLayout = new QVBoxLayout(bar);
  // loadbarmode is stored as 0, 1 or 2 in caption order. The group is kept so UpdateVisibility can
  // compare its checked id with kOwnLoadBar.
  m_loadBarMode = AddChoice(
      barLayout,
      {QStringLiteral("No loading progress bar"), QStringLiteral("Default loading progress bar"),
       QStringLiteral("Own loading progress bar")},
      &CGameSettings::loadbarmode);
  connect(m_loadBarMode, &QButtonGroup::idToggled, this, &TOptionForm::UpdateVisibility);
  auto* barImages = new QHBoxLayout;
  // The left margin of 20 indents the bar image buttons under the radio buttons.
  barImages->setContentsMargins(20, 0, 0, 0);
  m_backImageButton = new QPushButton(QStringLiteral("&Back Image"));
  connect(m_backImageButton, &QPushButton::clicked, this, [this] { ChooseImage(m_backImageFile); });
  m_frontImageButton = new QPushButton(QStringLiteral("&Front Image"));
  connect(m_frontImageButton, &QPushButton::clicked, this,
          [this] { ChooseImage(m_frontImageFile); });
  barImages->addWidget(m_backImageButton);
  barImages->addWidget(m_frontImageButton);
  barImages->addStretch();
  barLayout->addLayout(barImages);
  AddFlag(barLayout, QStringLiteral("Scale progress bar image"), &CGameSettings::scaleprogress);
  layout->addWidget(bar);

  m_iconPreview = new QLabel;
  m_iconPreview->setObjectName(QStringLiteral("gameicon"));
  m_iconPreview->setFixedSize(kIconPreviewSize, kIconPreviewSize);
  m_iconPreview->setAlignment(Qt::AlignCenter);
  m_iconPreview->setFrameShape(QFrame::StyledPanel);
  auto* changeIcon = new QPushButton(QStringLiteral("C&hange Icon"));
  connect(changeIcon, &QPushButton::clicked, this, &TOptionForm::ChangeIcon);
  auto* iconRow = new QHBoxLayout;
  iconRow->addWidget(PlainLabel(QStringLiteral("Game Icon:")));
  iconRow->addWidget(m_iconPreview);
  iconRow->addWidget(changeIcon);
  iconRow->addStretch();
  layout->addLayout(iconRow);

  m_gameId = new QSpinBox;
  m_gameId->setObjectName(QStringLiteral("gameId"));
  // Any identifier a project file can hold is shown and kept as it is.
  m_gameId->setRange(std::numeric_limits<std::int32_t>::min(),
                     std::numeric_limits<std::int32_t>::max());
  m_gameId->setButtonSymbols(QAbstractSpinBox::NoButtons);
  // The width fits the widest int32 text of 11 characters, such as -2147483648, plus a margin,
  // since the spin has no buttons.
  m_gameId->setMinimumWidth(
      m_gameId->fontMetrics().horizontalAdvance(QStringLiteral("-0000000000")) + 16);
  auto* idRow = new QHBoxLayout;
  idRow->addWidget(PlainLabel(QStringLiteral("Ga&me Identifier:"), m_gameId));
  idRow->addWidget(m_gameId);
  idRow->addStretch();
  layout->addLayout(idRow);
  return page;
}

QWidget* TOptionForm::BuildErrorsTab() {
  auto* page = new QWidget;
  auto* layout = platform::ColumnLayout(page);
  AddFlag(layout, QStringLiteral("&Display error messages"), &CGameSettings::displayerrors);
  AddFlag(layout, QStringLiteral("&Write error messages to file game_errors.log"),
          &CGameSettings::writeerrors);
  AddFlag(layout, QStringLiteral("&Abort on all error messages"), &CGameSettings::aborterrors);
  AddBit(layout, QStringLiteral("&Treat uninitialized variables as value 0"),
         &CGameSettings::errorflags, kUninitializedAsZeroBit);
  AddBit(layout, QStringLiteral("Throw an error when arguments aren't initialised correctly."),
         &CGameSettings::errorflags, kCheckArgumentsBit);
  return page;
}

QWidget* TOptionForm::BuildInfoTab() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);

  auto* top = new QGridLayout;
  // AddText creates and registers the edit without placing it; the grid below positions it.
  QLineEdit* author = AddText(&CGameSettings::author, "author");
  QLineEdit* version = AddText(&CGameSettings::version, "version");
  // FillFrom sets this label from lastchanged, and WriteTo never reads it back.
  m_lastChanged = PlainLabel(QString());
  m_lastChanged->setObjectName(QStringLiteral("lastchanged"));
  top->addWidget(PlainLabel(QStringLiteral("&Author:"), author), 0, 0);
  top->addWidget(author, 0, 1, 1, 3);
  top->addWidget(PlainLabel(QStringLiteral("&Version:"), version), 1, 0);
  top->addWidget(version, 1, 1);
  top->addWidget(PlainLabel(QStringLiteral("Last changed:")), 1, 2);
  top->addWidget(m_lastChanged, 1, 3);
  top->setColumnStretch(1, 1);
  top->setColumnStretch(3, 1);
  layout->addLayout(top);

  m_information = new QPlainTextEdit;
  m_information->setObjectName(QStringLiteral("information"));
  // Tab moves on, as everywhere in the dialog; the text keeps no tabs of its own.
  m_information->setTabChangesFocus(true);
  layout->addWidget(PlainLabel(QStringLiteral("&Information:"), m_information));
  layout->addWidget(m_information, 1);

  m_versionGroup = new QGroupBox(QStringLiteral(" Version Information "));
  auto* versionLayout = new QGridLayout(m_versionGroup);
  const struct {
    const char* caption;
    std::int32_t CGameSettings::*field;
    const char* name;
  } numbers[] = {{"Major:", &CGameSettings::versionmajor, "versionmajor"},
                 {"Minor:", &CGameSettings::versionminor, "versionminor"},
                 {"Release:", &CGameSettings::versionrelease, "versionrelease"},
                 {"Build:", &CGameSettings::versionbuild, "versionbuild"}};
  auto* numbersRow = new QHBoxLayout;
  for (const auto& number : numbers) {
    // Each version part has the range 0..99. QSpinBox clamps setValue to that range, so WriteTo
    // always stores a part within 0..99.
    QSpinBox* spin = AddNumber(0, 99, number.field, number.name);
    numbersRow->addWidget(PlainLabel(QString::fromLatin1(number.caption), spin));
    numbersRow->addWidget(spin);
    numbersRow->addSpacing(8);
  }
  numbersRow->addStretch();
  versionLayout->addLayout(numbersRow, 0, 0, 1, 4);
  const struct {
    const char* caption;
    QString CGameSettings::*field;
    const char* name;
  } texts[] = {{"Company:", &CGameSettings::versioncompany, "versioncompany"},
               {"Product:", &CGameSettings::versionproduct, "versionproduct"},
               {"Copyright:", &CGameSettings::versioncopyright, "versioncopyright"},
               {"Description:", &CGameSettings::versiondescription, "versiondescription"}};
  int row = 1;
  int column = 0;
  for (const auto& text : texts) {
    QLineEdit* edit = AddText(text.field, text.name);
    versionLayout->addWidget(PlainLabel(QString::fromLatin1(text.caption), edit), row, column);
    versionLayout->addWidget(edit, row, column + 1);
    column += 2;
    if (column == 4) {
      column = 0;
      ++row;
    }
  }
  versionLayout->setColumnStretch(1, 1);
  versionLayout->setColumnStretch(3, 1);
  layout->addWidget(m_versionGroup);
  return page;
}

QCheckBox* TOptionForm::AddFlag(QBoxLayout* layout, const QString& caption,
                                bool CGameSettings::*field) {
  auto* box = new QCheckBox(caption);
  layout->addWidget(box);
  m_flags.push_back({box, field});
  return box;
}

QCheckBox* TOptionForm::AddBit(QBoxLayout* layout, const QString& caption,
                               std::int32_t CGameSettings::*field, std::uint32_t bit) {
  auto* box = new QCheckBox(caption);
  layout->addWidget(box);
  m_bits.push_back({box, field, bit});
  return box;
}

QButtonGroup* TOptionForm::AddChoice(QBoxLayout* layout, const QStringList& captions,
                                     std::int32_t CGameSettings::*field) {
  // The group is parented to the dialog because a QButtonGroup is not a widget and would otherwise
  // have no owner.
  auto* group = new QButtonGroup(this);
  // Button ids follow caption order from 0, so the stored value is simply the checked id.
  for (int value = 0; value < captions.size(); ++value) {
    auto* radio = new QRadioButton(captions[value]);
    group->addButton(radio, value);
    layout->addWidget(radio);
  }
  m_choices.push_back({group, field});
  return group;
}

QSpinBox* TOptionForm::AddNumber(int minimum, int maximum, std::int32_t CGameSettings::*field,
                                 const char* name) {
  auto* spin = new QSpinBox;
  spin->setObjectName(QString::fromLatin1(name));
  spin->setRange(minimum, maximum);
  m_numbers.push_back({spin, field});
  return spin;
}

QLineEdit* TOptionForm::AddText(QString CGameSettings::*field, const char* name) {
  auto* edit = new QLineEdit;
  edit->setObjectName(QString::fromLatin1(name));
  m_texts.push_back({edit, field});
  return edit;
}

void TOptionForm::FillFrom(const CGameSettings& settings) {
  for (const RFlagBox& flag : m_flags) {
    flag.box->setChecked(settings.*flag.field);
  }
  for (const RBitBox& bit : m_bits) {
    bit.box->setChecked((static_cast<std::uint32_t>(settings.*bit.field) & bit.bit) != 0);
  }
  for (const RChoice& choice : m_choices) {
    // button returns null for an id that has no button, for example a stored resolution of 9. No
    // button is then checked, checkedId stays -1, and WriteTo keeps the stored value.
    if (QAbstractButton* button = choice.group->button(settings.*choice.field)) {
      button->setChecked(true);
    }
  }
  for (const RNumber& number : m_numbers) {
    number.spin->setValue(settings.*number.field);
  }
  for (const RText& text : m_texts) {
    text.edit->setText(settings.*text.field);
  }

  // A positive scale is a percent, so 150 shows as fixed at 150%. Zero means full scale and a
  // negative value means keep aspect. In the last two cases the percent resets to 100, so
  // switching to fixed starts from 100.
  if (settings.scale > 0) {
    m_scaleMode->button(kScaleFixed)->setChecked(true);
    m_scalePercent->setValue(settings.scale);
  } else {
    m_scaleMode->button(settings.scale == 0 ? kScaleFull : kScaleKeepAspect)->setChecked(true);
    m_scalePercent->setValue(100);
  }

  m_windowColor = settings.windowcolor;
  ShowWindowColor();
  m_icon = settings.gameicon;
  ShowIcon();
  // A time that converts to an invalid QDateTime leaves the label empty.
  const QDateTime lastChanged = platform::QDateTimeFromDateTime(settings.lastchanged);
  m_lastChanged->setText(
      lastChanged.isValid() ? QLocale().toString(lastChanged, QLocale::ShortFormat) : QString());
  m_information->setPlainText(settings.information);
  // This call comes last because visibility depends on the checked states set above. The toggled
  // signals fired while filling may already have called it with the state only partly filled.
  UpdateVisibility();
}

void TOptionForm::WriteTo(CGameSettings& settings) const {
  for (const RFlagBox& flag : m_flags) {
    settings.*flag.field = flag.box->isChecked();
  }
  for (const RBitBox& bit : m_bits) {
    // The value is handled as unsigned so bit 31 can be set and cleared without signed overflow.
    // For example, 0x00000001 with the vertex box checked becomes 0x80000001, which is stored as a
    // negative int32.
    auto value = static_cast<std::uint32_t>(settings.*bit.field);
    value = bit.box->isChecked() ? (value | bit.bit) : (value & ~bit.bit);
    settings.*bit.field = static_cast<std::int32_t>(value);
  }
  for (const RChoice& choice : m_choices) {
    // A stored value outside the list checks no button and is kept.
    if (choice.group->checkedId() >= 0) {
      settings.*choice.field = choice.group->checkedId();
    }
  }
  for (const RNumber& number : m_numbers) {
    settings.*number.field = number.spin->value();
  }
  for (const RText& text : m_texts) {
    settings.*text.field = text.edit->text();
  }

  // Any id other than fixed or full, including keep aspect, stores -1.
  switch (m_scaleMode->checkedId()) {
    case kScaleFixed:
      settings.scale = m_scalePercent->value();
      break;
    case kScaleFull:
      settings.scale = 0;
      break;
    default:
      settings.scale = -1;
      break;
  }

  settings.windowcolor = m_windowColor;
  settings.gameicon = m_icon;
  // The information text goes through StoredText rather than toPlainText, so separators and
  // non-breaking spaces are kept as described above.
  settings.information = StoredText(*m_information);
}

void TOptionForm::LoadChosenImages(CGameSettings& settings) const {
  // A file is loaded only when the option is on and a file was chosen. A failed load switches
  // showloadimage off and leaves loadimage as it was.
  if (settings.showloadimage && !m_loadImageFile.isEmpty()) {
    const QImage image = LoadChosenPicture(m_loadImageFile);
    if (image.isNull()) {
      settings.showloadimage = false;
    } else {
      settings.loadimage = image;
    }
  }
  // This reads the loadbarmode that WriteTo has just written from the radio buttons, so images are
  // loaded only when the own bar is selected.
  if (settings.loadbarmode == kOwnLoadBar) {
    const std::pair<const QString*, QImage*> barImages[] = {
        {&m_backImageFile, &settings.backimage}, {&m_frontImageFile, &settings.frontimage}};
    for (const auto& [fileName, image] : barImages) {
      // Unlike the loading image, a bar image that fails to load is still replaced by the null
      // result.
      if (!fileName->isEmpty()) {
        *image = LoadChosenPicture(*fileName);
      }
    }
  }
}

// WriteTo must run before LoadChosenImages, because the loading reads showloadimage and
// loadbarmode as the controls left them.
void TOptionForm::accept() {
  CGameSettings& settings = m_project.settings;
  WriteTo(settings);
  LoadChosenImages(settings);
  if (m_gameId->value() != m_project.gameId) {
    m_project.gameId = m_gameId->value();
    // A new GUID is made only when the identifier's value differs from the project's; retyping the
    // same number keeps the GUID.
    m_project.NewGuid();
  }
  settings.MarkChanged();
  // QDialog::accept closes the dialog with the Accepted result only after all settings are stored.
  QDialog::accept();
}

void TOptionForm::ChooseWindowColor() {
  // The colour and swatch change only when the dialog was confirmed; cancelling keeps the previous
  // colour.
  if (const std::optional<QColor> color = ChooseColor(this, m_windowColor.ToQColor())) {
    m_windowColor = platform::TColor::FromQColor(*color);
    ShowWindowColor();
  }
}

void TOptionForm::ShowWindowColor() {
  // The swatch takes the button's icon size of 44 by 16 and is filled with a single colour.
  QPixmap swatch(m_colorBox->iconSize());
  swatch.fill(m_windowColor.ToQColor());
  m_colorBox->setIcon(QIcon(swatch));
}

void TOptionForm::ChangeIcon() {
  const std::optional<QString> fileName =
      platform::Ui::Current().OpenFileName(QStringLiteral("Select the icon for the Game"),
                                           QStringLiteral("Icon Files (*.ico)"), QString());
  // Both nullopt and an empty name mean the user cancelled, so nothing changes.
  if (!fileName || fileName->isEmpty()) {
    return;
  }
  QFile file(*fileName);
  // A file that cannot be opened is ignored without a message, and the current icon stays.
  if (!file.open(QIODevice::ReadOnly)) {
    return;
  }
  // Kept byte for byte, but only an icon that decodes: anything else would replace the game's
  // icon with one no program can show.
  const QByteArray bytes = file.readAll();
  if (IconImage(bytes).isNull()) {
    platform::Ui::Current().Message(platform::ExtractFileName(*fileName) +
                                        QStringLiteral(" is not an icon file that can be read. "
                                                       "The game keeps its icon."),
                                    platform::Ui::MessageKind::Error);
    return;
  }
  m_icon = bytes;
  ShowIcon();
}

void TOptionForm::ShowIcon() {
  QImage icon = IconImage(m_icon);
  if (icon.isNull()) {
    m_iconPreview->clear();
    return;
  }
  // The usable area is 48 minus twice the frame width. With a frame width of 1 that is 46, so a 64
  // by 64 icon shrinks to 46 by 46 while a 32 by 32 icon shows at its own size.
  const int inside = kIconPreviewSize - 2 * m_iconPreview->frameWidth();
  if (icon.width() > inside || icon.height() > inside) {
    icon = icon.scaled(inside, inside, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  m_iconPreview->setPixmap(QPixmap::fromImage(icon));
}

void TOptionForm::ChooseImage(QString& remembered) {
  const std::optional<QString> fileName = platform::Ui::Current().OpenFileName(
      QStringLiteral("Select the image to be used"), ImageFilter(), QString());
  if (!fileName || fileName->isEmpty()) {
    return;
  }
  // The last choice counts, so a file that is not there leaves the image as it was.
  remembered = QFileInfo(*fileName).isFile() ? *fileName : QString();
}

// Controls are hidden or disabled but never removed, so their records still take part in FillFrom
// and WriteTo.
void TOptionForm::UpdateVisibility() {
  m_resolutionPanel->setVisible(m_setResolution->isChecked());
  const bool ownBar = m_loadBarMode->checkedId() == kOwnLoadBar;
  m_backImageButton->setVisible(ownBar);
  m_frontImageButton->setVisible(ownBar);
  // The percent spin is disabled rather than hidden, so the scaling grid keeps its layout.
  m_scalePercent->setEnabled(m_scaleMode->checkedId() == kScaleFixed);
}

}  // namespace model
