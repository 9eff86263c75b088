#include "model/ui/Picture_Dialog.h"

#include "imaging/Bitmap32_Effects.h"
#include "imaging/Bitmap32_Files.h"
#include "platform/Platform_Folders.h"
#include "platform/Platform_Ui.h"
#include "platform/Support_FileName.h"
#include "platform/ui/Platform_QtUi.h"
#include "platform/ui/Platform_Widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <utility>

namespace model {

namespace {

using imaging::TBitmap32;

constexpr imaging::TColor32 kPreviewPaper = 0xFFFFFFFFu;
constexpr imaging::TColor32 kPreviewFrame = 0xFF000000u;

// Room for long names beside the panel, where the screen has it.
const QSize kLeastDialogSize(960, 540);
// What a window manager's frame may add around a dialog, which is unknown before it shows.
const QSize kFrameAllowance(16, 48);

// Reading a FIFO, a device or a folder would block or fail; only regular files are read.
bool RegularFile(const QString& fname) {
  return !fname.isEmpty() && QFileInfo(fname).isFile();
}

// The file model asks the icon provider from a thread of its own, also while a dialog is torn
// down after its members; one provider that is never destroyed outlives every dialog.
platform::TFileTypeNames& FileTypeNames() {
  static auto* const names = new platform::TFileTypeNames;
  return *names;
}

class TBusyCursor {
 public:
  TBusyCursor() { QGuiApplication::setOverrideCursor(Qt::BusyCursor); }
  ~TBusyCursor() { QGuiApplication::restoreOverrideCursor(); }
  TBusyCursor(const TBusyCursor&) = delete;
  TBusyCursor& operator=(const TBusyCursor&) = delete;
};

QString TitleOf(TPictureKind kind) {
  switch (kind) {
    case TPictureKind::Sprite:
      return QStringLiteral("Open a Sprite Image");
    case TPictureKind::Background:
      return QStringLiteral("Open a Background Image");
    case TPictureKind::Image:
      break;
  }
  return QStringLiteral("Open an Image");
}

// The dialog's objects hold whole pictures; between uses they would only take memory.
void Forget(TMyOpenPictureDialog& dialog) {
  switch (dialog.Kind()) {
    case TPictureKind::Sprite:
      dialog.Start(CSprite());
      break;
    case TPictureKind::Background:
      dialog.Start(CBackground());
      break;
    case TPictureKind::Image:
      dialog.Start(TBitmap32());
      break;
  }
}

}  // namespace

void ApplyPictureOptions(TBitmap32& bitmap, const TPictureOptions& options) {
  if (bitmap.Empty()) {
    return;
  }
  if (options.makeOpaque) {
    imaging::Solid(bitmap);
  }
  if (options.removeBackground) {
    imaging::RemoveBackgroundAuto(bitmap, 0);
  }
  if (options.smoothEdges) {
    imaging::SmoothEdges(bitmap);
  }
}

QString PictureFilter(TPictureKind kind) {
  QString all = QStringLiteral(
      "All Supported File Types (*.png *.gif *.jpg *.jpeg *.jpe *.jfif *.bmp *.dib *.ico *.tif "
      "*.tiff");
  QString own;
  if (kind == TPictureKind::Sprite) {
    all += QStringLiteral(" *.vzspr");
    own = QStringLiteral(";;Vorzel Sprite Files (*.vzspr)");
  } else if (kind == TPictureKind::Background) {
    all += QStringLiteral(" *.vzbck");
    own = QStringLiteral(";;Vorzel Background Files (*.vzbck)");
  }
  return all + QLatin1Char(')') + own +
         QStringLiteral(
             ";;BMP Images (*.bmp);;GIF Images (*.gif);;JPG Images (*.jpg);;PNG Images (*.png)");
}

bool CarriesOwnTransparency(const QString& fname) {
  return platform::SameFileExt(fname, QStringLiteral(".png")) ||
         platform::SameFileExt(fname, QStringLiteral(".vzspr")) ||
         platform::SameFileExt(fname, QStringLiteral(".vzbck"));
}

std::optional<CSprite> ReadSpriteFile(const QString& fname) {
  CSprite sprite;
  if (!RegularFile(fname) || !sprite.LoadFromFile(fname)) {
    return std::nullopt;
  }
  return sprite;
}

std::optional<CBackground> ReadBackgroundFile(const QString& fname, const CBackground& start) {
  CBackground background = start;
  if (!RegularFile(fname) || !background.LoadFromFile(fname)) {
    return std::nullopt;
  }
  return background;
}

std::optional<TBitmap32> ReadImageFile(const QString& fname) {
  TBitmap32 bitmap;
  if (!RegularFile(fname) || !imaging::LoadFromImageFile(bitmap, fname) || bitmap.Empty()) {
    return std::nullopt;
  }
  return bitmap;
}

std::optional<CSprite> SpriteFromFiles(const QStringList& files, const TPictureOptions& options,
                                       QStringList* added) {
  if (added != nullptr) {
    added->clear();
  }
  std::vector<TBitmap32> images;
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool any = false;
  for (const QString& fname : files) {
    std::optional<CSprite> read = ReadSpriteFile(fname);
    if (!read || read->Count() == 0) {
      continue;
    }
    std::int32_t newWidth = width;
    std::int32_t newHeight = height;
    for (const TBitmap32& image : read->i_bitmap) {
      newWidth = std::max(newWidth, image.s_w);
      newHeight = std::max(newHeight, image.s_h);
    }
    // A tall file and a wide one together could ask for a picture no image may be.
    if (!imaging::SizeAllowed(newWidth, newHeight)) {
      continue;
    }
    width = newWidth;
    height = newHeight;
    // Before growing: the options belong to the file's own pictures, as the preview showed them.
    // Applied after, Remove Background would take the new transparent corner for the background
    // colour, and Make Opaque would turn the new area black.
    for (TBitmap32& image : read->i_bitmap) {
      ApplyPictureOptions(image, options);
      images.push_back(std::move(image));
    }
    any = true;
    if (added != nullptr) {
      added->push_back(fname);
    }
  }
  if (!any) {
    return std::nullopt;
  }
  // Once, to the final size: growing after every file would copy the early images again each
  // time.
  for (TBitmap32& image : images) {
    image.Resize(width, height, 7, imaging::kTransparent32);
  }
  CSprite sprite;
  sprite.i_bitmap = std::move(images);
  sprite.UpdateBoundingBox();
  return sprite;
}

std::optional<CBackground> BackgroundFromFile(const QString& fname, const CBackground& start,
                                              const TPictureOptions& options) {
  std::optional<CBackground> background = ReadBackgroundFile(fname, start);
  if (background) {
    ApplyPictureOptions(background->i_bitmap, options);
  }
  return background;
}

std::function<bool(CRecord&)> SpriteReader(const TPictureSource& source) {
  return [source](CRecord& record) {
    QStringList added;
    std::optional<CSprite> made = SpriteFromFiles(source.files, source.options, &added);
    if (!made || added != source.files) {
      return false;
    }
    static_cast<CSprite&>(record) = std::move(*made);
    return true;
  };
}

std::function<bool(CRecord&)> BackgroundReader(const TPictureSource& source, CBackground start) {
  // Only the settings count; a picture would be held for nothing.
  start.i_bitmap = TBitmap32();
  return [source, start = std::move(start)](CRecord& record) {
    if (source.files.isEmpty()) {
      return false;
    }
    std::optional<CBackground> read =
        BackgroundFromFile(source.files.constFirst(), start, source.options);
    if (!read) {
      return false;
    }
    static_cast<CBackground&>(record) = std::move(*read);
    return true;
  };
}

TMyOpenPictureDialog& TMyOpenPictureDialog::CreateIt(TPictureKind kind) {
  static std::array<QPointer<TMyOpenPictureDialog>, 3> dialogs;
  QPointer<TMyOpenPictureDialog>& dialog = dialogs[static_cast<std::size_t>(kind)];
  if (!dialog) {
    dialog = new TMyOpenPictureDialog(kind);
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, dialog, &QObject::deleteLater);
  }
  return *dialog;
}

TMyOpenPictureDialog::TMyOpenPictureDialog(TPictureKind kind, QWidget* parent)
    : QFileDialog(parent), m_kind(kind) {
  // First of all: the native dialog has no room for the panel.
  setOption(QFileDialog::DontUseNativeDialog);
  setObjectName(QStringLiteral("PictureDialog"));
  setWindowTitle(TitleOf(kind));
  setAcceptMode(QFileDialog::AcceptOpen);
  setFileMode(kind == TPictureKind::Sprite ? QFileDialog::ExistingFiles
                                           : QFileDialog::ExistingFile);
  setIconProvider(&FileTypeNames());
  // The filters are lower case; files named in capitals are pictures all the same.
  setFilter(filter() & ~QDir::CaseSensitive);
  setNameFilter(PictureFilter(kind));
  setDirectory(platform::UserFilesFolder());
  setSizeGripEnabled(true);

  BuildPanel();
  m_transparentCheck->setChecked(kind == TPictureKind::Sprite);

  m_animationTimer = new QTimer(this);
  m_animationTimer->setObjectName(QStringLiteral("AnimationTimer"));
  m_animationTimer->setInterval(kAnimationMs);
  connect(m_animationTimer, &QTimer::timeout, this, &TMyOpenPictureDialog::NextFrame);
  connect(this, &QFileDialog::currentChanged, this,
          [this](const QString& path) { ShowFile(path); });

  const QSize most = screen()->availableGeometry().size() - kFrameAllowance;
  resize(sizeHint().expandedTo(kLeastDialogSize).boundedTo(most));
  DrawPreview();
}

TMyOpenPictureDialog::~TMyOpenPictureDialog() = default;

void TMyOpenPictureDialog::BuildPanel() {
  m_previewCheck = new QCheckBox(QStringLiteral("Show Pre&view"));
  m_previewCheck->setChecked(true);
  connect(m_previewCheck, &QCheckBox::toggled, this, &TMyOpenPictureDialog::DrawPreview);

  m_previewImage = new QLabel;
  m_previewImage->setObjectName(QStringLiteral("Preview"));
  m_previewImage->setFixedSize(kPreviewSize, kPreviewSize);
  m_sizeLabel = platform::PlainLabel(QString());
  m_sizeLabel->setObjectName(QStringLiteral("SizeLabel"));
  m_imagesLabel = platform::PlainLabel(QString());
  m_imagesLabel->setObjectName(QStringLiteral("ImagesLabel"));

  m_pictureGroup = new QGroupBox(QStringLiteral("Image Information"));
  auto* group = new QVBoxLayout(m_pictureGroup);
  group->addWidget(m_previewCheck);
  group->addWidget(m_previewImage, 0, Qt::AlignHCenter);
  group->addWidget(m_sizeLabel);
  group->addWidget(m_imagesLabel);

  m_transparentCheck = new QCheckBox(QStringLiteral("&Remove Background"));
  m_smoothCheck = new QCheckBox(QStringLiteral("S&mooth Edges"));
  m_opaqueCheck = new QCheckBox(QStringLiteral("Make O&paque"));
  for (QCheckBox* option : {m_transparentCheck, m_smoothCheck, m_opaqueCheck}) {
    connect(option, &QCheckBox::toggled, this, &TMyOpenPictureDialog::ApplyOptions);
  }

  m_picturePanel = new QWidget;
  m_picturePanel->setObjectName(QStringLiteral("PicturePanel"));
  auto* column = platform::ColumnLayout(m_picturePanel);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(m_pictureGroup);
  column->addWidget(m_transparentCheck);
  column->addWidget(m_smoothCheck);
  column->addWidget(m_opaqueCheck);
  column->addStretch();

  // Qt's own dialog lays itself out in a grid; the panel takes a column of its own on the right,
  // over all rows.
  if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
    grid->addWidget(m_picturePanel, 0, grid->columnCount(), grid->rowCount(), 1);
  } else if (layout() != nullptr) {
    layout()->addWidget(m_picturePanel);
  }
}

void TMyOpenPictureDialog::Start(const CSprite& sprite) {
  m_origSprite = sprite;
  m_savedFilename.clear();
  m_read = false;
  ApplyOptions();
}

void TMyOpenPictureDialog::Start(const CBackground& background) {
  m_startBackground = background;
  m_origBackground = background;
  m_savedFilename.clear();
  m_read = false;
  ApplyOptions();
}

void TMyOpenPictureDialog::Start(const TBitmap32& bitmap) {
  m_origBitmap = bitmap;
  m_savedFilename.clear();
  m_read = false;
  ApplyOptions();
}

bool TMyOpenPictureDialog::ShowFile(const QString& fname) {
  if (fname == m_savedFilename) {
    return m_read;
  }
  const TBusyCursor busy;
  m_savedFilename = fname;
  switch (m_kind) {
    case TPictureKind::Sprite: {
      std::optional<CSprite> read = ReadSpriteFile(fname);
      m_read = read.has_value();
      m_origSprite = read ? std::move(*read) : CSprite();
      break;
    }
    case TPictureKind::Background: {
      std::optional<CBackground> read = ReadBackgroundFile(fname, m_startBackground);
      m_read = read.has_value();
      m_origBackground = read ? std::move(*read) : CBackground();
      break;
    }
    case TPictureKind::Image: {
      std::optional<TBitmap32> read = ReadImageFile(fname);
      m_read = read.has_value();
      m_origBitmap = read ? std::move(*read) : TBitmap32();
      break;
    }
  }
  if (RegularFile(fname) && CarriesOwnTransparency(fname)) {
    for (QCheckBox* option : {m_transparentCheck, m_smoothCheck, m_opaqueCheck}) {
      const QSignalBlocker block(option);
      option->setChecked(false);
    }
  }
  ApplyOptions();
  return m_read;
}

TPictureOptions TMyOpenPictureDialog::Options() const {
  return {m_opaqueCheck->isChecked(), m_transparentCheck->isChecked(), m_smoothCheck->isChecked()};
}

// Always from the picture as read, so that turning an option off gives the picture back.
void TMyOpenPictureDialog::ApplyOptions() {
  const TPictureOptions options = Options();
  switch (m_kind) {
    case TPictureKind::Sprite:
      m_sprite = m_origSprite;
      for (TBitmap32& image : m_sprite.i_bitmap) {
        ApplyPictureOptions(image, options);
      }
      m_sprite.UpdateBoundingBox();
      break;
    case TPictureKind::Background:
      m_background = m_origBackground;
      ApplyPictureOptions(m_background.i_bitmap, options);
      break;
    case TPictureKind::Image:
      m_bitmap = m_origBitmap;
      ApplyPictureOptions(m_bitmap, options);
      break;
  }
  m_animNumb = 0;
  DrawPreview();
}

const TBitmap32* TMyOpenPictureDialog::ShownPicture() const {
  switch (m_kind) {
    case TPictureKind::Sprite:
      if (m_sprite.Count() == 0) {
        return nullptr;
      }
      return &m_sprite.i_bitmap[static_cast<std::size_t>(m_animNumb % m_sprite.Count())];
    case TPictureKind::Background:
      return &m_background.i_bitmap;
    case TPictureKind::Image:
      break;
  }
  return &m_bitmap;
}

void TMyOpenPictureDialog::NextFrame() {
  if (m_kind != TPictureKind::Sprite || m_sprite.Count() < 2 || !m_previewCheck->isChecked()) {
    return;
  }
  m_animNumb = (m_animNumb + 1) % m_sprite.Count();
  DrawPreview();
}

void TMyOpenPictureDialog::DrawPreview() {
  TBitmap32 canvas(kPreviewSize, kPreviewSize, kPreviewPaper);
  canvas.FillRect(0, 0, kPreviewSize, 1, kPreviewFrame, imaging::kBlendCopy);
  canvas.FillRect(0, kPreviewSize - 1, kPreviewSize, 1, kPreviewFrame, imaging::kBlendCopy);
  canvas.FillRect(0, 0, 1, kPreviewSize, kPreviewFrame, imaging::kBlendCopy);
  canvas.FillRect(kPreviewSize - 1, 0, 1, kPreviewSize, kPreviewFrame, imaging::kBlendCopy);
  m_preview = canvas.CreateBitmap();

  const TBitmap32* picture = ShownPicture();
  const bool hasPicture = picture != nullptr && !picture->Empty();
  if (hasPicture && m_previewCheck->isChecked()) {
    const std::int32_t centre = kPreviewSize / 2;
    const std::int64_t w = picture->s_w;
    const std::int64_t h = picture->s_h;
    if (w <= kPictureRoom && h <= kPictureRoom) {
      picture->Paint(m_preview, centre - picture->s_w / 2, centre - picture->s_h / 2, true);
    } else {
      // In whole numbers, so that the longer side comes out at exactly the room.
      std::int32_t sw = kPictureRoom;
      std::int32_t sh = kPictureRoom;
      if (w >= h) {
        sh = static_cast<std::int32_t>(std::max<std::int64_t>(1, h * kPictureRoom / w));
      } else {
        sw = static_cast<std::int32_t>(std::max<std::int64_t>(1, w * kPictureRoom / h));
      }
      picture->StretchPaint(m_preview, centre - sw / 2, centre - sh / 2, sw, sh, true);
    }
  }
  m_previewImage->setPixmap(QPixmap::fromImage(m_preview));

  m_sizeLabel->setText(hasPicture
                           ? QStringLiteral("Size: %1 x %2").arg(picture->s_w).arg(picture->s_h)
                           : QStringLiteral("(no picture)"));
  m_imagesLabel->setText(m_kind == TPictureKind::Sprite && m_sprite.Count() > 1
                             ? QStringLiteral("Subimages: %1").arg(m_sprite.Count())
                             : QString());
}

std::optional<QStringList> TMyOpenPictureDialog::Choose(QString& folder) {
  // Already showing: a second caller would take over the first one's choice.
  if (isVisible()) {
    return std::nullopt;
  }
  if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
    setDirectory(folder);
  } else if (!m_chosenBefore) {
    // The project may have been opened since the dialog was made.
    setDirectory(platform::UserFilesFolder());
  }
  // The names chosen last time would otherwise be taken again on a plain Enter, unseen in the
  // preview. Qt gives no way to empty the field but the field itself.
  if (auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
    name->clear();
  }
  // Over the window it was opened from, for the time it shows only: a parent kept afterwards
  // would delete the dialog, and with it the remembered folder and options, when it goes.
  QWidget* owner = QApplication::activeWindow();
  if (owner != nullptr && owner != this) {
    setParent(owner, windowFlags());
  }
  const int result = exec();
  setParent(nullptr, windowFlags());
  const QStringList files = selectedFiles();
  if (result != QDialog::Accepted || files.isEmpty()) {
    return std::nullopt;
  }
  m_chosenBefore = true;
  folder = QFileInfo(files.constFirst()).absolutePath();
  return files;
}

void TMyOpenPictureDialog::showEvent(QShowEvent* event) {
  m_savedFilename.clear();
  m_animationTimer->start();
  QFileDialog::showEvent(event);
}

void TMyOpenPictureDialog::hideEvent(QHideEvent* event) {
  m_animationTimer->stop();
  QFileDialog::hideEvent(event);
}

bool LoadSpriteFromDialog(CSprite& sprite, QString& folder, TPictureSource* source) {
  TMyOpenPictureDialog& dialog = TMyOpenPictureDialog::CreateIt(TPictureKind::Sprite);
  dialog.Start(sprite);
  const std::optional<QStringList> files = dialog.Choose(folder);
  const TPictureOptions options = dialog.Options();
  Forget(dialog);
  if (!files) {
    return false;
  }
  std::optional<CSprite> made;
  QStringList added;
  {
    const TBusyCursor busy;
    made = SpriteFromFiles(*files, options, &added);
  }
  if (!made) {
    platform::Ui::Current().Message(QStringLiteral("None of the chosen files could be read."),
                                    platform::Ui::MessageKind::Error);
    return false;
  }
  sprite = std::move(*made);
  if (source != nullptr) {
    *source = {added, options};
  }
  return true;
}

bool LoadBackgroundFromDialog(CBackground& background, QString& folder, TPictureSource* source) {
  TMyOpenPictureDialog& dialog = TMyOpenPictureDialog::CreateIt(TPictureKind::Background);
  dialog.Start(background);
  const std::optional<QStringList> files = dialog.Choose(folder);
  // A name typed rather than highlighted has not been read yet.
  const bool read = files && dialog.ShowFile(files->constFirst());
  if (read) {
    background = dialog.Background();
    // After the read: a file with its own transparency has turned the options off.
    if (source != nullptr) {
      *source = {QStringList{files->constFirst()}, dialog.Options()};
    }
  }
  Forget(dialog);
  if (files && !read) {
    platform::Ui::Current().Message(QStringLiteral("Failed to load background."),
                                    platform::Ui::MessageKind::Error);
  }
  return read;
}

bool LoadImageFromDialog(TBitmap32& bitmap, QString& folder, TPictureSource* source) {
  TMyOpenPictureDialog& dialog = TMyOpenPictureDialog::CreateIt(TPictureKind::Image);
  dialog.Start(bitmap);
  const std::optional<QStringList> files = dialog.Choose(folder);
  const bool read = files && dialog.ShowFile(files->constFirst());
  if (read) {
    bitmap = dialog.Bitmap();
    if (source != nullptr) {
      *source = {{files->constFirst()}, dialog.Options()};
    }
  }
  Forget(dialog);
  if (files && !read) {
    platform::Ui::Current().Message(QStringLiteral("Failed to load the image."),
                                    platform::Ui::MessageKind::Error);
  }
  return read;
}

std::optional<TBitmap32> LoadImageForEditor(const QString& title) {
  TMyOpenPictureDialog& dialog = TMyOpenPictureDialog::CreateIt(TPictureKind::Image);
  const QString ownTitle = dialog.windowTitle();
  dialog.setWindowTitle(title);
  // Empty: the dialog starts in the folder it ended in last time.
  QString folder;
  TBitmap32 bitmap;
  const bool read = LoadImageFromDialog(bitmap, folder);
  dialog.setWindowTitle(ownTitle);
  if (!read) {
    return std::nullopt;
  }
  return bitmap;
}

}  // namespace model
