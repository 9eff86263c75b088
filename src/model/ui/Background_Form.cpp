/*
 * The Background Properties window's behaviour: the constructor builds a side column of name row,
 * load, edit and save buttons, size labels, a tile-set check box and six tile spin boxes, beside a
 * scrolling preview, then calls Refresh. Every control writes straight into the CBackground held
 * by reference, then touches the list entry and emits BackgroundChanged, through Changed or the
 * load and edit handlers. Refresh pushes the stored values back into the controls under signal
 * blockers, so showing a value is never taken as an edit. Loading and editing also register with
 * the picture watch, so the background can follow a file changed outside.
 */
#include "model/ui/Background_Form.h"

#include "imaging/ui/Image_Editor_Form.h"
#include "model/Background_Class.h"
#include "model/Picture_Watch.h"
#include "model/Resource_List.h"
#include "model/ui/Picture_Dialog.h"
#include "platform/Platform_Folders.h"
#include "platform/Platform_Preferences.h"
#include "platform/Platform_Ui.h"
#include "platform/Support_FileName.h"
#include "platform/ui/Platform_Widgets.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <optional>
#include <stdexcept>

namespace model {

namespace {

// Upper bound of every tile spin box; the lower bound is 1 for the two sizes and 0 for the offsets
// and separations.
constexpr int kLargestTileValue = 32000;

// Added to the suggested save name, and to a chosen name that has no extension.
const QString kBackgroundExt = QStringLiteral(".vzbck");

// Used only by the save dialog.
QString BackgroundFilter() {
  return QStringLiteral(
      "Vorzel Background Files (*.vzbck);;PNG Images (*.png);;BMP Images (*.bmp)");
}

// Resolves the index once, for the constructor: it throws rather than hand back a reference to
// nothing, because the form binds m_background to the result for its whole life.
CBackground& BackgroundAt(const CResourceList& backgrounds, int index) {
  auto* background = backgrounds.Exists(index) ? backgrounds.GetAs<CBackground>(index) : nullptr;
  if (background == nullptr) {
    throw std::invalid_argument("the background window needs an existing background");
  }
  return *background;
}

}  // namespace

// Throws std::invalid_argument from the initializer list when `index` is not an existing
// background; no window is built then.
TBackgroundForm::TBackgroundForm(CResourceList& backgrounds, int index, bool advancedMode,
                                 QWidget* parent)
    : QWidget(parent),
      m_backgrounds(backgrounds),
      m_index(index),
      m_background(BackgroundAt(backgrounds, index)),
      m_advanced(advancedMode) {
  m_name = new QLineEdit;
  // textEdited fires on typing only, not on setText, so Refresh showing the name does not rename
  // or touch the resource.
  connect(m_name, &QLineEdit::textEdited, this, &TBackgroundForm::Rename);
  QHBoxLayout* nameRow = platform::NameRow(m_name);

  auto* load = new QPushButton(QStringLiteral("&Load Background"));
  connect(load, &QPushButton::clicked, this, &TBackgroundForm::LoadBackground);
  auto* edit = new QPushButton(QStringLiteral("&Edit Background"));
  edit->setObjectName(QStringLiteral("EditBackground"));
  connect(edit, &QPushButton::clicked, this, &TBackgroundForm::EditBackground);
  m_width = platform::PlainLabel(QString());
  m_height = platform::PlainLabel(QString());
  m_save = new QPushButton(QStringLiteral("&Save Background"));
  connect(m_save, &QPushButton::clicked, this, &TBackgroundForm::SaveBackground);
  m_tileSet = new QCheckBox(QStringLiteral("&Use as tile set"));
  // toggled also fires on setChecked, which is why Refresh blocks this box's signals.
  connect(m_tileSet, &QCheckBox::toggled, this, &TBackgroundForm::SetTileSet);

  m_tileGroup = new QGroupBox(QStringLiteral(" Tile Properties "));
  auto* tileLayout = new QFormLayout(m_tileGroup);
  // Each call creates a spin box registered in m_tileFields (so Refresh can reload it) and adds a
  // form row with a caption label made for that spin box.
  const auto addRow = [&](const QString& caption, std::int32_t CBackground::*field, int minimum) {
    QSpinBox* spin = AddTileField(field, minimum);
    tileLayout->addRow(platform::PlainLabel(caption, spin), spin);
  };
  addRow(QStringLiteral("Tile &width:"), &CBackground::i_tilewidth, 1);
  addRow(QStringLiteral("Tile &height:"), &CBackground::i_tileheight, 1);
  addRow(QStringLiteral("Horizontal o&ffset:"), &CBackground::i_tilexoff, 0);
  addRow(QStringLiteral("&Vertical offset:"), &CBackground::i_tileyoff, 0);
  addRow(QStringLiteral("Horizontal se&p:"), &CBackground::i_tilehsep, 0);
  addRow(QStringLiteral("V&ertical sep:"), &CBackground::i_tilevsep, 0);

  auto* ok = new QPushButton(QStringLiteral("&OK"));
  connect(ok, &QPushButton::clicked, this, &TBackgroundForm::CloseWindow);

  auto* side = new QWidget;
  auto* column = platform::ColumnLayout(side);
  column->addLayout(nameRow);
  column->addWidget(load);
  column->addWidget(edit);
  column->addWidget(m_width);
  column->addWidget(m_height);
  column->addWidget(m_save);
  column->addWidget(m_tileSet);
  column->addWidget(m_tileGroup);
  column->addStretch();
  column->addWidget(ok);

  m_preview = new QLabel;
  m_preview->setObjectName(QStringLiteral("Preview"));
  m_preview->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // The preview scrolls when the picture is larger than the room the scroll area allows itself.
  auto* scroll = new platform::TFittingScrollArea(platform::kPreviewRoomPercent,
                                                  platform::kPreviewRoomPercent);
  scroll->setWidget(m_preview);

  auto* layout = new QHBoxLayout(this);
  layout->addWidget(side);
  // Stretch 1: the preview takes the width the side column does not need.
  layout->addWidget(scroll, 1);

  // Called last: it reads every control, m_tileFields included, so all of them must exist.
  Refresh();
}

// The slot stores the value through the member pointer, so one lambda serves all six fields;
// valueChanged also fires on setValue, hence the blockers in Refresh.
QSpinBox* TBackgroundForm::AddTileField(std::int32_t CBackground::*field, int minimum) {
  auto* spin = new QSpinBox;
  spin->setRange(minimum, kLargestTileValue);
  connect(spin, &QSpinBox::valueChanged, this, [this, field](int value) {
    m_background.*field = value;
    Changed();
  });
  m_tileFields.push_back({spin, field});
  return spin;
}

void TBackgroundForm::Refresh() {
  {
    // The blockers end with this block, before the name, picture and visibility are refreshed.
    const QSignalBlocker blockTileSet(m_tileSet);
    m_tileSet->setChecked(m_background.i_istileset);
    // A stored value outside the range shows clamped but stays as it is until edited.
    for (const RTileField& tile : m_tileFields) {
      const QSignalBlocker blockSpin(tile.spin);
      tile.spin->setValue(m_background.*tile.field);
    }
  }
  const QString name = m_backgrounds.NameOf(m_index);
  // Skipping an unchanged name keeps the line edit's cursor and undo history while the user types.
  if (m_name->text() != name) {
    m_name->setText(name);
  }
  ShowTitle();
  ShowPicture();
  // Last, because it refits the window to the labels and preview just updated.
  UpdateVisibility();
}

void TBackgroundForm::Changed() {
  // The touch comes before the preview is redrawn and the owner told, so the owner sees the new
  // change time.
  m_backgrounds.Touch(m_index);
  ShowPicture();
  emit BackgroundChanged();
}

// A rename does not emit BackgroundChanged; only the title follows it.
void TBackgroundForm::Rename(const QString& name) {
  m_backgrounds.SetName(m_index, name);
  m_backgrounds.Touch(m_index);
  ShowTitle();
}

void TBackgroundForm::SetTileSet(bool on) {
  m_background.i_istileset = on;
  // Before Changed, so the tile group is shown or hidden before the window refits and the owner is
  // told.
  UpdateVisibility();
  Changed();
}

void TBackgroundForm::LoadBackground() {
  // The guard lasts for the whole handler, dialog included.
  const CPictureWatch::ScopedBusy busy(m_backgrounds.Kind(), m_index);
  // The settings a picture file is read into, again when it changes.
  const CBackground start = m_background;
  TPictureSource source;
  // A file that cannot be read is refused there, and the background stays as it was.
  if (!LoadBackgroundFromDialog(m_background, platform::Preferences::Current().BackgroundDir,
                                &source)) {
    return;
  }
  m_backgrounds.Touch(m_index);
  // After the touch: the time it gave is the one that means "not changed here since".
  if (CPictureWatch* watch = CPictureWatch::Current()) {
    watch->Loaded(m_backgrounds.Kind(), m_index, source.files, BackgroundReader(source, start));
  }
  // A load may replace more than the picture, so every control is shown again.
  Refresh();
  emit BackgroundChanged();
}

void TBackgroundForm::EditBackground() {
  const CPictureWatch::ScopedBusy busy(m_backgrounds.Kind(), m_index);
  // The editor works on a copy; m_background changes only when the editor reports a change.
  imaging::TBitmap32 picture = m_background.i_bitmap;
  if (picture.Empty()) {
    picture = imaging::TBitmap32(64, 64, 0);
  }
  // Only its address is needed by the call; the value is not read here.
  std::int32_t next = 0;
  QString kept;
  const bool changed = imaging::EditImage(picture, m_backgrounds.NameOf(m_index), true, next, false,
                                          false, true, nullptr, &kept);
  // An outside editor that returned at once may save into its file later: the background
  // follows that file as it follows a loaded one.
  if (CPictureWatch* watch = CPictureWatch::Current(); watch && !kept.isEmpty()) {
    // Registered even when the editor reports no change, since the kept file may still be saved
    // later.
    watch->Loaded(m_backgrounds.Kind(), m_index, {kept}, [kept](CRecord& record) {
      std::optional<imaging::TBitmap32> picture = ReadImageFile(kept);
      // An unreadable or empty image returns false and leaves the bitmap as it was.
      if (!picture || picture->Empty()) {
        return false;
      }
      // The cast holds because the watch entry was registered with this list's kind and index.
      static_cast<CBackground&>(record).i_bitmap = std::move(*picture);
      return true;
    });
  }
  if (!changed) {
    return;
  }
  m_background.i_bitmap = std::move(picture);
  m_backgrounds.Touch(m_index);
  Refresh();
  emit BackgroundChanged();
}

void TBackgroundForm::SaveBackground() {
  const std::optional<QString> chosen = platform::Ui::Current().SaveFileName(
      QStringLiteral("Save Background"), BackgroundFilter(),
      platform::InRememberedFolder(platform::Preferences::Current().BackgroundDir,
                                   m_backgrounds.NameOf(m_index) + kBackgroundExt));
  // A cancelled dialog and an empty name both end here without saving.
  if (!chosen || chosen->isEmpty()) {
    return;
  }
  QString fileName = *chosen;
  // Loading knows a background file by its extension only.
  if (platform::ExtractFileExt(platform::ExtractFileName(fileName)).isEmpty()) {
    fileName += kBackgroundExt;
  }
  // Saving does not change the background, so there is no touch or signal, only a message on
  // failure.
  if (!m_background.SaveToFile(fileName)) {
    platform::Ui::Current().Message(QStringLiteral("Failed to save background."),
                                    platform::Ui::MessageKind::Error);
  }
}

void TBackgroundForm::CloseWindow() {
  platform::CloseEditorWindow(this);
}

void TBackgroundForm::ShowPicture() {
  m_width->setText(QStringLiteral("Width: ") + QString::number(m_background.Width()));
  m_height->setText(QStringLiteral("Height: ") + QString::number(m_background.Height()));
  const QImage preview = m_background.PreviewImage();
  // A background without a picture gives a null image, and the label is emptied rather than left
  // showing the old one.
  if (preview.isNull()) {
    m_preview->clear();
  } else {
    m_preview->setPixmap(QPixmap::fromImage(preview));
  }
}

void TBackgroundForm::ShowTitle() {
  setWindowTitle(QStringLiteral("Background Properties: ") + m_backgrounds.NameOf(m_index));
}

void TBackgroundForm::UpdateVisibility() {
  m_save->setVisible(m_advanced);
  m_tileSet->setVisible(m_advanced);
  // The tile group needs both advanced mode and the tile-set flag; the save button and check box
  // need advanced mode only.
  m_tileGroup->setVisible(m_advanced && m_background.i_istileset);
  platform::FitToContents(this);
}

}  // namespace model
